#pragma once
// Lays a test's own pieces on the board of the level in play, for the level and goal tests.

#include <string>
#include <vector>

#include "board/BoardNotation.h"
#include "board/Square.h"
#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

// The first fill turns one cell into a solid box the level text never asked for; it is knocked
// away first, and the board stays locked until every possible-move search cycle has given up on
// the laid-out board. Score and multiplier start from nothing again.
inline void LayOut(pw::Engine& engine, LevelManager& level, const std::vector<std::string>& rows, std::string& why,
                   bool& ok) {
    level.DragBlocked(true);
    for (Square* s : level.squaresArray) {
        const SquareBlocks& asked = level.levelSquaresFile[static_cast<size_t>(s->col + s->row * level.maxCols)];
        if (s->type == SquareTypes::SOLIDBLOCK && asked.obstacle != SquareTypes::SOLIDBLOCK) s->DestroyBlock();
    }
    ok = ApplyBoardNotation(level, rows, why);
    engine.Advance(1.2);
    level.DragBlocked(false);
    level.myProduct = 1;
    LevelManager::Score = 0;
    for (TargetObject& t : level.targetObject)
        if (t.type == Target::SCORE) t.countCollected = 0;
}
