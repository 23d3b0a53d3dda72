#include "board/Combine.h"

void Combine::AddingItem(Item* item, int col, int row, int cell) {
    addingItem = item;
    const auto x = static_cast<float>(col);
    const auto y = static_cast<float>(row);
    if (items.empty() || CompareColumns(col) > 0) {
        // A piece in another row starts the horizontal count again.
        if (latestItemPositionH.y != -1 && latestItemPositionH.y != y) hCount = 1;
        else hCount += 1;
        latestItemPositionH = {x, y};
    } else if (CompareRows(row) > 0) {
        if (latestItemPositionV.x != -1 && latestItemPositionV.x != x) vCount = 1;
        else vCount += 1;
        latestItemPositionV = {x, y};
    }
    // The first piece of a run counts one in both directions.
    if (hCount >= 1 && vCount == 0) vCount = 1;
    items.push_back(item);
    cells.push_back(cell);
    previousCol = col;
    previousRow = row;
}

void Combine::Reset() {
    items.clear();
    cells.clear();
    addingItem = nullptr;
    hCount = vCount = 0;
    latestItemPositionH = latestItemPositionV = {-1, -1};
    nextType = ItemsTypes::NONE;
    previousCol = previousRow = -1;
}
