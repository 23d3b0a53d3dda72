#include "board/AI.h"

#include <algorithm>
#include <array>
#include <bit>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Animation.h"

AI* AI::THIS = nullptr;

namespace {
constexpr pw::Vec2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

// A swap that completes a straight line: the moving piece M goes into the target cell T
// and lines up with L1 and L2. Offsets are (row, column) from T; the pattern applies when
// T is at least `minRow`/`minCol` from the top/left edge and `rowsAfter`/`colsAfter` cells
// away from the bottom/right edge.
struct LinePattern {
    int minRow, rowsAfter, minCol, colsAfter;
    int mRow, mCol, l1Row, l1Col, l2Row, l2Col;
    pw::Vec2 direction;
};

// In search order: the first that fits is the hint.
constexpr std::array<LinePattern, 12> kLinePatterns{{
    {0, 1, 2, 0, +1, 0, 0, -1, 0, -2, kUp},
    {1, 0, 2, 0, -1, 0, 0, -1, 0, -2, kDown},
    {0, 1, 0, 2, +1, 0, 0, +1, 0, +2, kUp},
    {1, 0, 0, 2, -1, 0, 0, +1, 0, +2, kDown},
    {2, 0, 0, 1, 0, +1, -1, 0, -2, 0, kLeft},
    {0, 2, 0, 1, 0, +1, +1, 0, +2, 0, kLeft},
    {2, 0, 1, 0, 0, -1, -1, 0, -2, 0, kRight},
    {0, 2, 1, 0, 0, -1, +1, 0, +2, 0, kRight},
    {0, 0, 1, 2, 0, -1, 0, +1, 0, +2, kRight},
    {0, 0, 2, 1, 0, +1, 0, -1, 0, -2, kLeft},
    {1, 2, 0, 0, -1, 0, +1, 0, +2, 0, kDown},
    {2, 1, 0, 0, +1, 0, -1, 0, -2, 0, kUp},
}};

// Where a move was found in the pass over the cells: the cross pattern follows the line
// patterns on the same target cell.
constexpr int kCrossPattern = static_cast<int>(kLinePatterns.size());

bool Caged(const Square* square) { return square && square->type == SquareTypes::WIREBLOCK; }

bool SameColour(const Square* square, int color) { return square && square->item && square->item->COLOR == color; }
}  // namespace

AI::~AI() = default;

void AI::Awake() { instance.Claim(this); }

void AI::OnDestroy() { instance.Release(); }

// Both live on one object, so the board found once stays for the search's whole life.
Board* AI::board() const {
    if (!owner) owner = gameObject()->GetComponent<Board>();
    return owner;
}

void AI::CheckPossibleCombines() { StartCoroutine(SearchCycle()); }

pw::Task AI::SearchCycle() {
    co_await Wait(1);
    allowShowTip = true;
    gotTip = false;
    Board* level = nullptr;
    while (!(level = board())) co_await NextFrame();
    while (level->gameStatus() != GameState::Playing) co_await NextFrame();

    if (level->DragBlocked()) {
        co_await NextFrame();
        // A short hold (a swap sliding back) is over by the next frame; a cascade starts a
        // cycle of its own when it ends.
        if (!level->DragBlocked()) CheckPossibleCombines();
        co_return;
    }

    if (FindPossibleMove()) {
        showTip(nextMoveItems);
        co_return;
    }
    if (!level->DragBlocked() && !gotTip) level->NoMatches();
    co_await NextFrame();
    if (!level->DragBlocked()) CheckPossibleCombines();
}

void AI::ReadCells(const Board& level) {
    cells.assign(static_cast<size_t>(std::max(0, maxCols) * std::max(0, maxRows)), MoveCell{});
    const size_t known = std::min(cells.size(), level.squaresArray.size());
    for (size_t i = 0; i < known; ++i) {
        const Square* square = level.squaresArray[i];
        if (!square) continue;
        MoveCell& cell = cells[i];
        cell.caged = Caged(square);
        cell.into = square->CanGoInto();
        if (square->item) {
            cell.item = square->item;
            cell.color = square->item->COLOR;
            cell.moverColor = cell.caged ? MoveCell::kNoColor : cell.color;
            cell.pieceCaged = Caged(square->item->square);
        }
    }
}

bool AI::FindPossibleMove() {
    const Board* level = board();
    if (!level) return false;
    maxRows = level->maxRows;
    maxCols = level->maxCols;
    nextMoveItems.clear();

    // As many colours as a piece has pictures for.
    int colours = 0;
    for (const Square* square : level->squaresArray)
        if (square && square->item) {
            colours = static_cast<int>(square->item->items.size());
            break;
        }
    ReadCells(*level);

    // The search runs colour by colour, yet every pattern on a target cell can only succeed
    // for the colour of its line cells: one pass over the cells finds the first move of
    // every colour, and the lowest colour's is the one the colour-by-colour order reaches.
    firstMove.assign(static_cast<size_t>(std::max(0, colours)), FoundMove{});
    const MoveCell* grid = cells.data();
    const int stride = maxCols;
    const auto note = [&](int color, int row, int col, int pattern) {
        if (color < 0 || color >= colours) return;
        FoundMove& found = firstMove[static_cast<size_t>(color)];
        if (found.pattern < 0) found = {row, col, pattern};
    };
    // The colour two cells share, or kNoColor.
    const auto pair = [&](int a, int b) {
        return grid[a].item && grid[b].item && grid[a].color == grid[b].color ? grid[a].color : MoveCell::kNoColor;
    };
    bool examined = false;
    for (int col = 0; col < maxCols && !(colours > 0 && firstMove[0].pattern >= 0); ++col)
        for (int row = 0; row < maxRows; ++row) {
            const int t = col + row * stride;
            const MoveCell& target = grid[t];
            if (target.caged || !target.item) continue;
            examined = true;
            if (!target.into) continue;
            const bool up = row >= 1, up2 = row >= 2, down = row < maxRows - 1, down2 = row < maxRows - 2;
            const bool left = col >= 1, left2 = col >= 2, right = col < maxCols - 1, right2 = col < maxCols - 2;
            // The patterns in groups by the two line cells they share; each group has one
            // colour, and the bits keep the search order within the cell.
            unsigned hits = 0;
            const auto movers = [&](int color, int bitA, bool a, int cellA, int bitB, bool b, int cellB, int bitC, bool c,
                                    int cellC) {
                if (color == MoveCell::kNoColor) return;
                if (a && grid[cellA].moverColor == color) hits |= 1u << bitA;
                if (b && grid[cellB].moverColor == color) hits |= 1u << bitB;
                if (c && grid[cellC].moverColor == color) hits |= 1u << bitC;
            };
            const int colorOf[4] = {left2 ? pair(t - 1, t - 2) : MoveCell::kNoColor,
                                    right2 ? pair(t + 1, t + 2) : MoveCell::kNoColor,
                                    up2 ? pair(t - stride, t - 2 * stride) : MoveCell::kNoColor,
                                    down2 ? pair(t + stride, t + 2 * stride) : MoveCell::kNoColor};
            movers(colorOf[0], 0, down, t + stride, 1, up, t - stride, 9, right, t + 1);
            movers(colorOf[1], 2, down, t + stride, 3, up, t - stride, 8, left, t - 1);
            movers(colorOf[2], 4, right, t + 1, 6, left, t - 1, 11, down, t + stride);
            movers(colorOf[3], 5, right, t + 1, 7, left, t - 1, 10, up, t - stride);
            for (unsigned bits = hits; bits; bits &= bits - 1) {
                const int i = std::countr_zero(bits);
                note(grid[t + kLinePatterns[static_cast<size_t>(i)].l1Row * stride + kLinePatterns[static_cast<size_t>(i)].l1Col].color,
                     row, col, i);
            }

            // Four neighbours hold at most one colour three times.
            const MoveCell* sides[4];
            int count = 0, vertical = 0;
            if (down && grid[t + stride].item) sides[count++] = &grid[t + stride];
            if (up && grid[t - stride].item) sides[count++] = &grid[t - stride];
            vertical = count;
            if (left && grid[t - 1].item) sides[count++] = &grid[t - 1];
            if (right && grid[t + 1].item) sides[count++] = &grid[t + 1];
            if (count < 3) continue;
            for (int i = 0; i + 2 < count; ++i) {
                const int color = sides[i]->color;
                int same = 0, sameVertical = 0;
                const MoveCell* lone[2] = {nullptr, nullptr};  // the colour's last vertical and horizontal piece
                for (int j = 0; j < count; ++j)
                    if (sides[j]->color == color) {
                        ++same;
                        if (j < vertical) ++sameVertical;
                        lone[j < vertical ? 0 : 1] = sides[j];
                    }
                if (same != 3) continue;
                // The one piece across the other two moves in between them.
                const MoveCell* mover = sameVertical == 2 ? lone[1] : lone[0];
                if (!mover->pieceCaged) note(color, row, col, kCrossPattern);
                break;
            }
        }

    for (int color = 0; color < colours; ++color) {
        const FoundMove& found = firstMove[static_cast<size_t>(color)];
        if (found.pattern < 0) continue;
        vDirection = {};
        combineType = CombineType::LShape;
        if (found.pattern == kCrossPattern) {
            CrossPatternAt(GetSquare(found.row, found.col), color);
            return true;
        }
        const LinePattern& p = kLinePatterns[static_cast<size_t>(found.pattern)];
        const int t = found.col + found.row * stride;
        nextMoveItems = {grid[t + p.mRow * stride + p.mCol].item, grid[t + p.l1Row * stride + p.l1Col].item,
                         grid[t + p.l2Row * stride + p.l2Col].item};
        tipItem = nextMoveItems[0];
        vDirection = p.direction;
        return true;
    }
    // What the last cell examined left behind.
    nextMoveItems.clear();
    if (examined && colours > 0) {
        vDirection = {};
        combineType = CombineType::VShape;
    }
    return false;
}

bool AI::CrossPatternAt(const Square* target, int color) {
    combineType = CombineType::VShape;
    nextMoveItems.clear();
    const int row = target->row;
    const int col = target->col;
    if (row < maxRows - 1) CheckSquare(GetSquare(row + 1, col), color, false);
    if (row >= 1) CheckSquare(GetSquare(row - 1, col), color, false);
    const size_t vertical = nextMoveItems.size();
    if (col >= 1) CheckSquare(GetSquare(row, col - 1), color, false);
    if (col < maxCols - 1) CheckSquare(GetSquare(row, col + 1), color, false);
    const size_t horizontal = nextMoveItems.size() - vertical;
    if (nextMoveItems.size() != 3 || !target->CanGoInto() || Caged(target)) return false;

    if (vertical == 2 && horizontal == 1) {
        // The side piece moves in between the two in the column.
        Item* mover = nextMoveItems[2];
        if (Caged(mover->square)) return false;
        const bool fromLeft = mover->gameObject()->Position().x <= nextMoveItems[0]->gameObject()->Position().x;
        tipItem = mover;
        vDirection = fromLeft ? kRight : kLeft;
        return true;
    }
    if (vertical == 1 && horizontal == 2) {
        Item* mover = nextMoveItems[0];
        if (Caged(mover->square)) return false;
        tipItem = mover;
        vDirection = mover->square->row > row ? kUp : kDown;
        return true;
    }
    return false;
}

void AI::CheckSquare(Square* square, int COLOR, bool moveThis) {
    if (!SameColour(square, COLOR)) return;
    if (moveThis && Caged(square)) return;
    nextMoveItems.push_back(square->item);
}

Square* AI::GetSquare(int row, int col) const {
    const Board* level = board();
    if (!level || row < 0 || col < 0 || row >= level->maxRows || col >= level->maxCols) return nullptr;
    const size_t index = static_cast<size_t>(col + row * level->maxCols);
    return index < level->squaresArray.size() ? level->squaresArray[index] : nullptr;
}

void AI::showTip(std::vector<Item*> items) {
    std::vector<pw::Ref<Item>> handles(items.begin(), items.end());
    StartCoroutine(showTipCor(std::move(handles)));
}

pw::Task AI::showTipCor(std::vector<pw::Ref<Item>> items) {
    Board* level = board();
    gotTip = true;
    corCount += 1;
    if (corCount >= 2 || !level || (level->DragBlocked() && !allowShowTip)) {
        corCount -= 1;
        co_return;
    }
    tipID = level->MoveCount();
    co_await Wait(1);
    if (level->DragBlocked() && !allowShowTip && level->MoveCount() != tipID) {
        corCount -= 1;
        co_return;
    }
    for (const pw::Ref<Item>& item : items)
        if (!item) {
            CheckPossibleCombines();
            corCount -= 1;
            co_return;
        }
    for (const pw::Ref<Item>& item : items)
        if (item->anim) item->anim->SetTrigger("tip");
    co_await NextFrame();
    CheckPossibleCombines();
    corCount -= 1;
}
