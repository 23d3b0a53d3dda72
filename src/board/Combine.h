#pragma once
// One run of same-coloured pieces, or a shape merged from crossing runs, as the shape
// detector (CombineManager) builds it during one scan. The detector owns every Combine and
// reuses them from scan to scan.

#include <vector>

#include "core/ItemsTypes.h"
#include "platform/Math.h"

class Item;

class Combine {
public:
    std::vector<Item*> items;  // in the order they were added; a merged shape holds its crossing piece twice
    std::vector<int> cells;    // the board index of the cell each entry of `items` stood on
    Item* addingItem = nullptr;
    int hCount = 0;
    int vCount = 0;
    pw::Vec2 latestItemPositionH{-1, -1};  // (column, row) of the last piece counted horizontally
    pw::Vec2 latestItemPositionV{-1, -1};
    ItemsTypes nextType = ItemsTypes::NONE;

    Item* AddingItem() const { return addingItem; }
    // Counts the piece standing on (col, row), board index `cell`, into the run's lengths
    // and appends it.
    void AddingItem(Item* item, int col, int row, int cell);

    // Positive when the column (row) lies right of (below) the last piece added.
    int CompareColumns(int col) const { return col - previousCol; }
    int CompareRows(int row) const { return row - previousRow; }
    Item* PreviousItem() const { return items.empty() ? nullptr : items.back(); }

    // Back to a new empty run, keeping the lists' storage.
    void Reset();

private:
    int previousCol = -1, previousRow = -1;  // where PreviousItem stands
};
