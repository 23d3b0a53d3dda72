// The ways of walking the board: by coordinates, row, column and area, and the picks of the
// closing sequence.
#include <algorithm>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

// Cells lie row by row: with 9 columns, column 2 of row 3 is index 2 + 3 * 9 = 29. With safe set,
// a coordinate off the board is moved to the nearest edge cell; without it the answer is null.
Square* Board::GetSquare(int col, int row, bool safe) const {
    if (safe) {
        col = std::clamp(col, 0, maxCols - 1);
        row = std::clamp(row, 0, maxRows - 1);
    } else if (row >= maxRows || col >= maxCols || row < 0 || col < 0) {
        return nullptr;
    }
    size_t i = static_cast<size_t>(col + row * maxCols);
    // Even a clamped coordinate can miss while the array is shorter than the grid, so callers
    // check for null in both modes.
    return i < squaresArray.size() ? squaresArray[i] : nullptr;
}

// Holds one entry per column, null where there is no piece, so an index is also the column. A row
// off the board gives the nearest edge row.
std::vector<Item*> Board::GetRow(int row) const {
    std::vector<Item*> out;
    out.reserve(static_cast<size_t>(maxCols));
    for (int c = 0; c < maxCols; ++c) {
        Square* s = GetSquare(c, row, true);
        out.push_back(s ? s->item : nullptr);
    }
    return out;
}

std::vector<Item*> Board::GetColumn(int col) const {
    std::vector<Item*> out;
    out.reserve(static_cast<size_t>(maxRows));
    for (int r = 0; r < maxRows; ++r) {
        Square* s = GetSquare(col, r, true);
        out.push_back(s ? s->item : nullptr);
    }
    return out;
}

// Unlike GetRow this skips cells that do not qualify, so an index says nothing about the column.
std::vector<Square*> Board::GetRowSquaresObstacles(int row) const {
    std::vector<Square*> out;
    for (int c = 0; c < maxCols; ++c)
        if (Square* s = GetSquare(c, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
    return out;
}

std::vector<Square*> Board::GetColumnSquaresObstacles(int col) const {
    std::vector<Square*> out;
    for (int r = 0; r < maxRows; ++r)
        if (Square* s = GetSquare(col, r, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
    return out;
}

// Gives nine entries, the centre included. Clamping repeats edge cells instead of dropping them:
// around (0, 0) that corner's own piece appears four times, so callers must bear duplicates and
// nulls.
std::vector<Item*> Board::GetItemsAround(const Square* square) const {
    std::vector<Item*> out;
    out.reserve(9);
    for (int r = square->row - 1; r <= square->row + 1; ++r)
        for (int c = square->col - 1; c <= square->col + 1; ++c) {
            Square* s = GetSquare(c, r, true);
            out.push_back(s ? s->item : nullptr);
        }
    return out;
}

std::vector<Item*> Board::GetItems() const {
    std::vector<Item*> out;
    out.reserve(squaresArray.size());
    for (Square* s : squaresArray) out.push_back(s ? s->item : nullptr);
    return out;
}

// Takes the lowest cell of each column that is not none, which may lie above the last row; a
// column without one adds nothing.
std::vector<Square*> Board::GetBottomRow() const {
    std::vector<Square*> out;
    for (int c = 0; c < maxCols; ++c)
        for (int r = maxRows - 1; r >= 0; --r)
            if (Square* s = GetSquare(c, r); s && !s->IsNone()) {
                out.push_back(s);
                break;
            }
    return out;
}

// Searches by tag rather than by cell, so it also finds pieces that no cell lists; the board check
// drops those of another board.
std::vector<Item*> Board::Pieces() const {
    std::vector<Item*> out;
    for (pw::GameObject* object : world().FindWithTag("Item"))
        if (Item* item = object->GetComponent<Item>(); item && item->board == this) out.push_back(item);
    return out;
}

std::vector<Item*> Board::GetRandomItems(int count) {
    std::vector<Item*> candidates;
    for (Item* item : Pieces())
        if (item->currentType == ItemsTypes::NONE && item->nextType == ItemsTypes::NONE && !item->destroying)
            candidates.push_back(item);
    std::vector<Item*> picked;
    if (candidates.empty()) {
        // With no plain piece left, a request for one or more also moves the game to Win.
        if (count >= 1) gameStatus(GameState::Win);
        return picked;
    }
    // The loop below redraws on a repeat, so it can end only if no more pieces are wanted than
    // there are candidates.
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(candidates.size())));
    pw::Random& random = world().engine().random();
    while (picked.size() < wanted) {
        Item* item = candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
        if (std::find(picked.begin(), picked.end(), item) == picked.end()) picked.push_back(item);
    }
    return picked;
}

std::vector<Item*> Board::GetAllExtaItems() const {
    std::vector<Item*> out;
    for (Item* item : Pieces())
        if (item->currentType != ItemsTypes::NONE) out.push_back(item);
    return out;
}
