#pragma once
// Laying out a scenario's own pieces on a freshly loaded board.
//
// The first fill of every board turns its fifth filled cell into a solid box; the layout
// knocks such boxes away first, as a hit in play would, so the board holds only the
// obstacles its level text names. And a laid-out board may offer no move at all, which the
// possible-move search would answer with a reshuffle: the board stays locked long enough
// for every search cycle to give up, and is handed over still locked.

#include <string>
#include <vector>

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

inline void LayOutBoard(BoardFixture& f, const std::vector<std::string>& rows) {
    f.level().DragBlocked(true);
    KnockFillBoxes(f);
    f.SetBoard(rows);
    // A search cycle waits 1 s, then ends when it finds the board locked.
    f.Advance(1.2);
}
