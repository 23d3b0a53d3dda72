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
    const size_t cells = std::min(board.size(), owner.squaresArray.size());
    for (size_t i = 0; i < cells; ++i) {
        const Square* square = owner.squaresArray[i];
        Item* item = square ? square->item : nullptr;
        if (!item) continue;
        board[i] = {item, item->COLOR,
                    item->currentType != ItemsTypes::BOMB && item->currentType != ItemsTypes::INGREDIENT};
    }
}

void CombineManager::CheckMatches() {
    // Rows are scanned row by row, columns column by column, so every piece is entered
    // into its run before the piece after it looks that run up.
    const int outer = vChecking ? maxCols : maxRows;
    const int inner = vChecking ? maxRows : maxCols;
    for (int a = 0; a < outer; ++a)
        for (int b = 0; b < inner; ++b) {
            const int col = vChecking ? a : b;
            const int row = vChecking ? b : a;
            const int cell = col + row * maxCols;
            if (!IsSquareNotNull(cell)) continue;
            // A piece that continues no run is a run of its own; most pieces are, so that
            // run is only made once a piece continues it. Its entry is cleared all the same:
            // the column pass must not find the piece's row run.
            if (Combine* run = FindCombine(col, row)) AddItemToCombine(run, col, row);
            else dic[static_cast<size_t>(cell)] = nullptr;
        }
}

Combine* CombineManager::FindCombine(int col, int row) {
    const int cell = col + row * maxCols;
    int neighbour = -1;
    if (vChecking && row > 0) neighbour = cell - maxCols;
    else if (!vChecking && col > 0) neighbour = cell - 1;
    if (neighbour < 0 || !IsSquareNotNull(neighbour) || !CheckColor(cell, neighbour)) return nullptr;
    if (Combine* run = FindCombineInDic(neighbour)) return run;
    // The neighbour was a run of its own until now.
    Combine* run = NewCombine();
    AddItemToCombine(run, vChecking ? col : col - 1, vChecking ? row - 1 : row);
    return run;
}

bool CombineManager::CheckColor(int cell, int neighbour) const {
    // Only the neighbour's kind matters: a colour bomb's or an ingredient's own COLOR
    // matches no colour, so such a piece never joins a coloured run anyway.
    const Cell& other = board[static_cast<size_t>(neighbour)];
    return other.link && other.color == board[static_cast<size_t>(cell)].color;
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
