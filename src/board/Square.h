#pragma once
// One board cell: its grid position, its kind, the piece that stands on it and the stack
// of layer objects (block layers, obstacles) drawn over it. Built once per level by its
// board (CreateSquare), which owns the cells through the field container and outlives
// them; cells are never rebuilt during play, only their layers, obstacles and pieces change.

#include <unordered_map>
#include <vector>

#include "core/FindSeparating.h"
#include "core/SquareTypes.h"
#include "platform/GameObject.h"

class Board;
class Item;

// Pieces already examined by a flood search, in the order it reached them. A board holds
// at most about a hundred pieces, so a plain list serves the membership tests well.
using CountedSquares = std::vector<Item*>;

class Square : public pw::Component {
public:
    Board* board = nullptr;  // set by the board that made the cell
    Item* item = nullptr;  // the piece that logically occupies the cell; cleared when that piece goes
    int row = 0;
    int col = 0;
    SquareTypes type = SquareTypes::EMPTY;
    std::vector<pw::ObjectRef> block;  // layers, bottom first; the last is removed first

    // Neighbours and predicates (Square.cpp)
    Square* GetNeighborLeft(bool safe = false) const;
    Square* GetNeighborRight(bool safe = false) const;
    Square* GetNeighborTop(bool safe = false) const;
    Square* GetNeighborBottom(bool safe = false) const;
    std::vector<Square*> GetAllNeghbors() const;  // bottom, top, left, right; existing only
    bool CanGoInto() const;
    bool CanGoOut() const;
    bool IsNone() const;
    bool IsHaveDestroybleObstacle() const;
    bool IsHaveSolidAbove() const;

    // Pieces and damage (Square.cpp)
    Item* GenItem(bool falling = true);
    void FallOut();
    void DestroyBlock();
    // Pieces that still name this cell let go of it.
    void OnDestroy() override;

    // Flood search (SquareMatches.cpp)
    std::vector<Item*> FindMatchesAround(FindSeparating separating, int matches, CountedSquares* countedSquaresGlobal);
    CountedSquares& FindMoreMatches(int spr_COLOR, CountedSquares& countedSquares, FindSeparating separating,
                                    CountedSquares* countedSquaresGlobal);

    void Start() override;
};
