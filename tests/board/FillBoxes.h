#pragma once
// The first fill of every board turns its fifth filled cell into a solid box. Scenarios that
// lay out their own pieces knock those boxes away first, as a hit in play would, so the
// board holds only the obstacles its level text names.

#include "TestSupport.h"
#include "board/Square.h"
#include "level/LevelManager.h"

inline void KnockFillBoxes(BoardFixture& f) {
    LevelManager& level = f.level();
    for (Square* s : level.squaresArray) {
        const SquareBlocks& asked = level.levelSquaresFile[static_cast<size_t>(s->col + s->row * level.maxCols)];
        if (s->type == SquareTypes::SOLIDBLOCK && asked.obstacle != SquareTypes::SOLIDBLOCK) s->DestroyBlock();
    }
    level.myProduct = 1;
}
