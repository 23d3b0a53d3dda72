#include <algorithm>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"

bool Board::ReadFloodCells() {
    const size_t cells = static_cast<size_t>(std::max(0, maxCols) * std::max(0, maxRows));
    floodItems.resize(cells);
    floodColors.resize(cells);
    floodCounted.assign(cells, 0);
    const size_t known = std::min(cells, squaresArray.size());
    const uint64_t stamp = ++floodReadStamp;
    bool distinct = true;
    for (size_t i = 0; i < cells; ++i) {
        const Square* square = i < known ? squaresArray[i] : nullptr;
        Item* item = square ? square->item : nullptr;
        floodItems[i] = item;
        floodColors[i] = kNoLink;
        if (!item) continue;
        if (item->floodReadMark == stamp) distinct = false;
        item->floodReadMark = stamp;
        const bool bombOrIngredient =
            item->currentType == ItemsTypes::BOMB || item->currentType == ItemsTypes::INGREDIENT;
        // While a refill is being cleaned of ready-made lines, only the fresh pieces count.
        const bool stale = onlyFalling && !item->justCreatedItem;
        if (!item->destroying && !bombOrIngredient && !stale) floodColors[i] = item->COLOR;
    }
    return distinct;
}

const std::vector<std::vector<Item*>>& Board::GetMatches(FindSeparating separating, int matches) {
    countedSquares.clear();
    // The cells are walked as a flat table; the same piece named by two cells would be one
    // link there twice, so such a board takes the search cell by cell.
    if (!ReadFloodCells()) return GetMatchesCellByCell(separating, matches);
    countedSquares.reserve(floodItems.size());
    Item* const* items = floodItems.data();
    const int* colors = floodColors.data();
    uint8_t* counted = floodCounted.data();
    // Counts every piece of a segment as examined, in the order the recursive flood of one
    // cell reaches them: the start, then toward the top (left), then the bottom (right).
    const auto examine = [&](int start, int before, int after, int step) {
        for (int cell = start, k = -1; k < before + after; ++k) {
            if (!counted[cell]) {
                counted[cell] = 1;
                countedSquares.push_back(items[cell]);
            }
            cell = k + 1 < before ? start - (k + 2) * step : start + (k + 2 - before) * step;
        }
    };
    const auto keep = [&](std::vector<Item*>& run, int start, int before, int after, int step) {
        run.push_back(items[start]);
        for (int k = 1; k <= before; ++k) run.push_back(items[start - k * step]);
        for (int k = 1; k <= after; ++k) run.push_back(items[start + k * step]);
    };
    size_t found = 0;
    for (int col = 0; col < maxCols; ++col)
        for (int row = 0; row < maxRows; ++row) {
            const int start = col + row * maxCols;
            if (!items[start] || counted[start]) continue;
            const int color = colors[start];
            if (color != kNoLink && matches > 1 && separating == FindSeparating::NONE) {
                // Most pieces continue no run either way: examined alone, and no run.
                const bool up = row > 0 && colors[start - maxCols] == color;
                const bool down = row + 1 < maxRows && colors[start + maxCols] == color;
                const bool left = col > 0 && colors[start - 1] == color;
                const bool right = col + 1 < maxCols && colors[start + 1] == color;
                if (!(up || down || left || right)) {
                    counted[start] = 1;
                    countedSquares.push_back(items[start]);
                    continue;
                }
            }
            int before = 0, after = 0;  // pieces of the segment above (left of) and below (right of) the start
            bool vertical = false;
            bool enough = matches <= 0;
            if (color != kNoLink) {
                // A vertical segment long enough is the run, and the horizontal flood from a
                // piece already in it adds nothing; a short one is examined all the same.
                if (separating != FindSeparating::HORIZONTAL) {
                    while (row - before > 0 && colors[start - (before + 1) * maxCols] == color) ++before;
                    while (row + after + 1 < maxRows && colors[start + (after + 1) * maxCols] == color) ++after;
                    examine(start, before, after, maxCols);
                    vertical = enough = before + after + 1 >= matches;
                }
                if (separating != FindSeparating::VERTICAL && !vertical) {
                    before = after = 0;
                    while (col - before > 0 && colors[start - before - 1] == color) ++before;
                    while (col + after + 1 < maxCols && colors[start + after + 1] == color) ++after;
                    examine(start, before, after, 1);
                    enough = before + after + 1 >= matches;
                }
            }
            if (!enough) continue;
            if (found == newCombines.size()) newCombines.emplace_back();
            std::vector<Item*>& run = newCombines[found++];
            run.clear();
            if (color != kNoLink) keep(run, start, before, after, vertical ? maxCols : 1);
        }
    newCombines.resize(found);
    return newCombines;
}

const std::vector<std::vector<Item*>>& Board::GetMatchesCellByCell(FindSeparating separating, int matches) {
    newCombines.clear();
    countedSquares.clear();
    for (int col = 0; col < maxCols; ++col)
        for (int row = 0; row < maxRows; ++row) {
            const size_t index = static_cast<size_t>(col + row * maxCols);
            Square* square = index < squaresArray.size() ? squaresArray[index] : nullptr;
            if (!square || !square->item) continue;
            if (std::find(countedSquares.begin(), countedSquares.end(), square->item) != countedSquares.end()) continue;
            std::vector<Item*> run = square->FindMatchesAround(separating, matches, &countedSquares);
            if (static_cast<int>(run.size()) >= matches) newCombines.push_back(std::move(run));
        }
    return newCombines;
}
