/*
 * Works out by a fixed-point search which cells of a level keep getting pieces. BuiltKind first
 * reduces each cell to one kind, and from those kinds WorkOutReach marks the cells that hold a
 * piece at the start. It then sweeps the board again and again, marking obstacles breakable and
 * cells refilled, until a sweep marks nothing new. The two marks feed each other: a broken
 * obstacle lets pieces through, and the cells they reach can break further obstacles.
 */
#include "app/LevelReach.h"

namespace {

bool IsObstacle(SquareTypes kind) {
    return kind == SquareTypes::WIREBLOCK || kind == SquareTypes::SOLIDBLOCK || kind == SquareTypes::UNDESTROYABLE ||
           kind == SquareTypes::THRIVING;
}

// WIREBLOCK is an obstacle but is left out here: its cell starts with a piece and lets others fall
// past.
bool StopsFall(SquareTypes kind) {
    return kind == SquareTypes::SOLIDBLOCK || kind == SquareTypes::UNDESTROYABLE || kind == SquareTypes::THRIVING;
}

}  // namespace

// An obstacle replaces the block under it, so a DOUBLEBLOCK with a WIREBLOCK gives WIREBLOCK. On a
// NONE cell the obstacle is not looked at, and a block kind not listed here becomes EMPTY.
SquareTypes BuiltKind(const SquareBlocks& cell) {
    switch (cell.block) {
        case SquareTypes::NONE: return SquareTypes::NONE;
        case SquareTypes::EMPTY:
        case SquareTypes::BLOCK:
        case SquareTypes::DOUBLEBLOCK:
            if (IsObstacle(cell.obstacle)) return cell.obstacle;
            return cell.block == SquareTypes::DOUBLEBLOCK ? SquareTypes::BLOCK : cell.block;
        default: return SquareTypes::EMPTY;
    }
}

int BlockLayers(const SquareBlocks& cell) {
    if (cell.block == SquareTypes::BLOCK) return 1;
    if (cell.block == SquareTypes::DOUBLEBLOCK) return 2;
    return 0;
}

LevelReach WorkOutReach(const LevelFields& level) {
    LevelReach reach;
    reach.cols = level.maxCols;
    reach.rows = level.maxRows;
    const int cols = reach.cols, rows = reach.rows;
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    std::vector<SquareTypes> kind(cells, SquareTypes::EMPTY);
    // Cells the level's list is too short to cover stay EMPTY, and entries past cols * rows are
    // not read.
    for (size_t i = 0; i < cells && i < level.levelSquaresFile.size(); ++i) kind[i] = BuiltKind(level.levelSquaresFile[i]);
    reach.filledAtStart.assign(cells, false);
    reach.breakable.assign(cells, false);
    reach.refilled.assign(cells, false);
    for (size_t i = 0; i < cells; ++i)
        reach.filledAtStart[i] = kind[i] == SquareTypes::EMPTY || kind[i] == SquareTypes::BLOCK || kind[i] == SquareTypes::WIREBLOCK;

    auto at = [cols](int col, int row) { return static_cast<size_t>(col + row * cols); };
    // An obstacle that is still standing, for as far as the rules have got.
    auto stops = [&](size_t i) { return StopsFall(kind[i]) && !reach.breakable[i]; };
    auto everHolds = [&](size_t i) { return reach.filledAtStart[i] || reach.refilled[i]; };

    // Each round can only add; a board of n cells settles within n rounds.
    for (bool changed = true; changed;) {
        changed = false;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                const size_t i = at(col, row);
                if (kind[i] == SquareTypes::NONE || reach.refilled[i]) continue;
                // One column with a SOLIDBLOCK above an EMPTY cell: the lower cell is filled at
                // the start, so the box becomes breakable and, being in the top row, refilled. The
                // lower cell then has nothing standing above it and is refilled in the same round.
                // The second round changes nothing and ends the loop.
                if (StopsFall(kind[i]) && !reach.breakable[i]) {
                    if (kind[i] == SquareTypes::UNDESTROYABLE) continue;
                    // A piece destroyed on a neighbouring cell breaks it.
                    const int dc[] = {0, 0, -1, 1}, dr[] = {1, -1, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        const int c = col + dc[k], r = row + dr[k];
                        if (c >= 0 && r >= 0 && c < cols && r < rows && everHolds(at(c, r))) reach.breakable[i] = true;
                    }
                    if (!reach.breakable[i]) continue;
                    changed = true;
                }
                bool fed = true;
                for (int r = 0; r < row && fed; ++r) fed = !stops(at(col, r));
                if (!fed) {
                    // The nearest cell above that is not a hole drops its pieces here.
                    for (int r = row - 1; r >= 0; --r) {
                        if (kind[at(col, r)] == SquareTypes::NONE) continue;
                        fed = !stops(at(col, r)) && reach.refilled[at(col, r)];
                        break;
                    }
                }
                // Testing !fed keeps the right-hand neighbour from overwriting a yes from the
                // left.
                for (int dc : {-1, 1}) {
                    const int c = col + dc;
                    if (!fed && row > 0 && c >= 0 && c < cols) {
                        const size_t from = at(c, row - 1);
                        fed = kind[from] != SquareTypes::NONE && !stops(from) && reach.refilled[from];
                    }
                }
                if (fed) {
                    reach.refilled[i] = true;
                    changed = true;
                }
            }
    }
    return reach;
}
