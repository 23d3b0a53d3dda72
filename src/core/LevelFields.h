#pragma once
// The level fields a level text fills, with the values they hold before any level has been
// loaded. The level controller inherits them so they read as its own fields, and the level
// text loader can fill them without knowing the controller.

#include <array>
#include <cstdint>
#include <vector>

#include "core/CollectItems.h"
#include "core/Ingredients.h"
#include "core/LIMIT.h"
#include "core/SquareBlocks.h"
#include "core/Target.h"
#include "core/TargetObject.h"

struct LevelFields {
    Target target = Target::SCORE;
    int32_t maxCols = 9;
    int32_t maxRows = 9;
    // Row-major: the record of column col, row row (row 0 at the top) is at col + row * maxCols.
    std::vector<SquareBlocks> levelSquaresFile = std::vector<SquareBlocks>(81);
    LIMIT limitType = LIMIT::MOVES;
    int32_t Limit = 30;
    int32_t colorLimit = 0; // stored only; piece generation does not consult it
    int32_t star1 = 0;
    int32_t star2 = 0;
    int32_t star3 = 0;
    std::array<int32_t, 2> ingrCountTarget{0, 0};
    std::array<CollectItems, 2> collectItems{CollectItems::None, CollectItems::None};
    std::array<Ingredients, 2> ingrTarget{Ingredients::None, Ingredients::None};
    TargetList targetObject; // this level's goals: copies, so play never alters the goal list
    bool levelLoaded = false;

    bool operator==(const LevelFields&) const = default;
};
