#pragma once
// Which cells of a level keep getting pieces, worked out from the level's cells alone by the
// board's own fill rules: a refill drops into every cell with no standing obstacle above it
// in its column (holes do not stop it), pieces fall straight down across holes until an
// obstacle stops them, and slide down diagonally into an empty cell below a neighbour. Solid
// boxes and thriving blocks stop all three until a piece destroyed beside them breaks them;
// undestroyable blocks stop them for good. Used by the level check, which plays nothing.

#include <vector>

#include "core/LevelFields.h"
#include "core/SquareTypes.h"

// What a cell of the level text becomes on the built board (DOUBLEBLOCK reads as BLOCK).
SquareTypes BuiltKind(const SquareBlocks& cell);
// Block layers the cell starts with: 1 for a block cell, 2 for a double block.
int BlockLayers(const SquareBlocks& cell);

struct LevelReach {
    int cols = 0, rows = 0;
    // Per cell, col + row * cols: holds a piece when the board is first filled.
    std::vector<bool> filledAtStart;
    // A solid box or thriving block that some destroyed neighbour can break.
    std::vector<bool> breakable;
    // Gets a new piece again and again once its own goes: the refill reaches it.
    std::vector<bool> refilled;

    bool CanHoldPiece(int index) const { return filledAtStart[index] || breakable[index]; }
};

LevelReach WorkOutReach(const LevelFields& level);
