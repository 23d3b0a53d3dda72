#include "board/CombineManager.h"

#include <algorithm>
#include <cstdlib>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

namespace {
template <class T>
bool Contains(const std::vector<T*>& list, const T* value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

CombineManager::CombineManager(Board& board) : owner(board) {}

const std::vector<std::vector<Item*>>& CombineManager::GetCombine() {
    maxCols = std::max(0, owner.maxCols);
    maxRows = std::max(0, owner.maxRows);
    combines.clear();
    tempCombines.clear();
    merged.clear();
    poolUsed = 0;
    dic.assign(static_cast<size_t>(maxCols * maxRows), nullptr);
    ReadBoard();

    vChecking = false;
    CheckMatches();
    vChecking = true;
    CheckMatches();
    CheckCombines();

    result.resize(combines.size());
    for (size_t i = 0; i < combines.size(); ++i) {
        Combine* shape = combines[i];
        if (shape->nextType != ItemsTypes::NONE) ChooseCarrier(shape)->nextType = shape->nextType;
        result[i].assign(shape->items.begin(), shape->items.end());
    }
    return result;
}

void CombineManager::ReadBoard() {
    board.assign(static_cast<size_t>(maxCols * maxRows), Cell{});
    linesWithRuns[0].assign(static_cast<size_t>(maxRows), 0);
    linesWithRuns[1].assign(static_cast<size_t>(maxCols), 0);
    const size_t known = std::min(board.size(), owner.squaresArray.size());
    Cell* cells = board.data();
    // The stretch of pieces that ends in each cell, to the left and upward: most lines hold
    // no run of three, and the passes skip them.
    for (int row = 0; row < maxRows; ++row)
        for (int col = 0; col < maxCols; ++col) {
            const size_t i = static_cast<size_t>(col + row * maxCols);
            const Square* square = i < known ? owner.squaresArray[i] : nullptr;
            Item* item = square ? square->item : nullptr;
            if (!item) continue;
            const bool link = item->currentType != ItemsTypes::BOMB && item->currentType != ItemsTypes::INGREDIENT;
            Cell& cell = cells[i];
            cell = {item, item->COLOR, link ? item->COLOR : Cell::kNoRun, 1, 1};
            if (col > 0 && cells[i - 1].runColor == cell.color) {
                cell.leftStretch = static_cast<uint8_t>(std::min(cells[i - 1].leftStretch + 1, 3));
                if (cell.leftStretch == 3) linesWithRuns[0][static_cast<size_t>(row)] = 1;
            }
            if (row > 0 && cells[i - static_cast<size_t>(maxCols)].runColor == cell.color) {
                cell.upStretch =
                    static_cast<uint8_t>(std::min(cells[i - static_cast<size_t>(maxCols)].upStretch + 1, 3));
                if (cell.upStretch == 3) linesWithRuns[1][static_cast<size_t>(col)] = 1;
            }
        }
}

void CombineManager::CheckMatches() {
    // A piece continues the run of the piece before it (left of it in the row pass, above
    // it in the column pass), so a run is a stretch of cells in one line. Rows are walked
    // row by row and columns column by column, so runs reach three in the order the scan
    // enters them. Only runs of three or more are built: a shorter one is never merged,
    // never merges and yields nothing.
    if (vChecking) std::fill(dic.begin(), dic.end(), nullptr);  // every piece is entered again
    const int outer = vChecking ? maxCols : maxRows;
    const int inner = vChecking ? maxRows : maxCols;
    const int step = vChecking ? maxCols : 1;
    const int across = vChecking ? 1 : maxCols;
    const Cell* cells = board.data();
    const std::vector<uint8_t>& withRuns = linesWithRuns[vChecking ? 1 : 0];
    for (int a = 0; a < outer; ++a) {
        if (!withRuns[static_cast<size_t>(a)]) continue;
        const Cell* line = cells + a * across;
        for (int b = 0; b + 2 < inner;) {
            // The stretch from b: each next piece continues it while the piece before links
            // runs of its colour (a missing piece has a colour nothing continues).
            int end = b + 1;
            if (line[b * step].item)
                while (end < inner && line[(end - 1) * step].runColor == line[end * step].color) ++end;
            if (end - b >= 3) {
                Combine* run = NewCombine();
                for (int k = b; k < end; ++k) AddItemToCombine(run, vChecking ? a : k, vChecking ? k : a);
            }
            b = end;
        }
    }
}

void CombineManager::AddItemToCombine(Combine* combine, int col, int row) {
    const int cell = col + row * maxCols;
    combine->AddingItem(board[static_cast<size_t>(cell)].item, col, row, cell);
    dic[static_cast<size_t>(cell)] = combine;
    if ((combine->hCount > 2 || combine->vCount >= 3) && !Contains(tempCombines, combine))
        tempCombines.push_back(combine);
}

bool CombineManager::IsCombineMatchThree(const Combine* combine) { return combine->hCount > 2 || combine->vCount > 2; }

void CombineManager::CheckCombines() {
    if (tempCombines.size() >= 2) {
        // The column pass wrote `dic` last, so a row run finds the column runs that cross
        // it; at most one merge starts from each run.
        for (Combine* run : tempCombines) {
            for (int cell : run->cells) {
                Combine* other = FindCombineInDic(cell);
                if (!other || other == run || Contains(merged, other) || Contains(merged, run) ||
                    !IsCombineMatchThree(other))
                    continue;
                merged.push_back(other);
                merged.push_back(run);
                Combine* shape = MergeCombines(run, other);
                combines.push_back(shape);
                for (int member : shape->cells) dic[static_cast<size_t>(member)] = shape;
                break;
            }
        }
    }
    for (Combine* run : tempCombines) {
        if (Contains(combines, run) || !IsCombineMatchThree(run) || Contains(merged, run)) continue;
        combines.push_back(run);
        run->nextType = SetNextItemType(run);
    }
}

Combine* CombineManager::MergeCombines(const Combine* a, const Combine* b) {
    Combine* shape = NewCombine();
    shape->hCount = a->hCount + b->hCount - 1;
    shape->vCount = a->vCount + b->vCount - 1;
    shape->items.insert(shape->items.end(), a->items.begin(), a->items.end());
    shape->items.insert(shape->items.end(), b->items.begin(), b->items.end());
    shape->cells.insert(shape->cells.end(), a->cells.begin(), a->cells.end());
    shape->cells.insert(shape->cells.end(), b->cells.begin(), b->cells.end());
    shape->nextType = SetNextItemType(shape);
    return shape;
}

ItemsTypes CombineManager::SetNextItemType(const Combine* combine) {
    if (combine->hCount >= 5 || combine->vCount >= 5) return ItemsTypes::BOMB;
    if (combine->hCount >= 3 && combine->vCount >= 3) return ItemsTypes::PACKAGE;
    if (combine->hCount == 4 || (combine->vCount == 4 && combine->hCount < 3)) {
        if (const Item* dragged = owner.lastDraggedItem.get())
            return std::abs(dragged->moveDirection.x) > std::abs(dragged->moveDirection.y)
                       ? ItemsTypes::HORIZONTAL_STRIPPED
                       : ItemsTypes::VERTICAL_STRIPPED;
        // Falling pieces made the run: no swap says which way the stripes go.
        return static_cast<ItemsTypes>(owner.world().engine().random().Range(1, 3));
    }
    return ItemsTypes::NONE;
}

Item* CombineManager::ChooseCarrier(const Combine* combine) {
    const auto& items = combine->items;
    Item* random = items[static_cast<size_t>(owner.world().engine().random().Range(0, static_cast<int>(items.size())))];
    Item* dragged = owner.lastDraggedItem.get();
    if (!dragged) return random;
    // The swapped piece that completed the shape carries it; a dragged piece of another
    // colour means its partner moved into the shape.
    Item* candidate = dragged->COLOR == random->COLOR ? dragged : owner.lastSwitchedItem.get();
    return candidate && Contains(items, candidate) ? candidate : random;
}

Combine* CombineManager::NewCombine() {
    if (poolUsed == pool.size()) pool.push_back(std::make_unique<Combine>());
    Combine* combine = pool[poolUsed++].get();
    combine->Reset();
    return combine;
}
