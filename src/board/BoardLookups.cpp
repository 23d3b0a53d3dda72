// The level controller's ways of walking the board: by coordinates, row, column and area.
#include <algorithm>

#include "board/Square.h"
#include "level/LevelManager.h"

Square* LevelManager::GetSquare(int col, int row, bool safe) const {
    if (safe) {
        col = std::clamp(col, 0, maxCols - 1);
        row = std::clamp(row, 0, maxRows - 1);
    } else if (row >= maxRows || col >= maxCols || row < 0 || col < 0) {
        return nullptr;
    }
    size_t i = static_cast<size_t>(col + row * maxCols);
    return i < squaresArray.size() ? squaresArray[i] : nullptr;
}

std::vector<Item*> LevelManager::GetRow(int row) const {
    std::vector<Item*> out;
    out.reserve(static_cast<size_t>(maxCols));
    for (int c = 0; c < maxCols; ++c) {
        Square* s = GetSquare(c, row, true);
        out.push_back(s ? s->item : nullptr);
    }
    return out;
}

std::vector<Item*> LevelManager::GetColumn(int col) const {
    std::vector<Item*> out;
    out.reserve(static_cast<size_t>(maxRows));
    for (int r = 0; r < maxRows; ++r) {
        Square* s = GetSquare(col, r, true);
        out.push_back(s ? s->item : nullptr);
    }
    return out;
}

std::vector<Square*> LevelManager::GetRowSquaresObstacles(int row) const {
    std::vector<Square*> out;
    for (int c = 0; c < maxCols; ++c)
        if (Square* s = GetSquare(c, row, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
    return out;
}

std::vector<Square*> LevelManager::GetColumnSquaresObstacles(int col) const {
    std::vector<Square*> out;
    for (int r = 0; r < maxRows; ++r)
        if (Square* s = GetSquare(col, r, true); s && s->IsHaveDestroybleObstacle()) out.push_back(s);
    return out;
}

std::vector<Item*> LevelManager::GetItemsAround(const Square* square) const {
    std::vector<Item*> out;
    out.reserve(9);
    for (int r = square->row - 1; r <= square->row + 1; ++r)
        for (int c = square->col - 1; c <= square->col + 1; ++c) {
            Square* s = GetSquare(c, r, true);
            out.push_back(s ? s->item : nullptr);
        }
    return out;
}

std::vector<Item*> LevelManager::GetItems() const {
    std::vector<Item*> out;
    out.reserve(squaresArray.size());
    for (Square* s : squaresArray) out.push_back(s ? s->item : nullptr);
    return out;
}

std::vector<Square*> LevelManager::GetBottomRow() const {
    std::vector<Square*> out;
    for (int c = 0; c < maxCols; ++c)
        for (int r = maxRows - 1; r >= 0; --r)
            if (Square* s = GetSquare(c, r); s && !s->IsNone()) {
                out.push_back(s);
                break;
            }
    return out;
}
