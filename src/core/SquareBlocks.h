#pragma once
// One cell of a level definition, exactly as the level text wrote it: the base kind digit
// and the obstacle digit. Board construction decides what a combination means (a base kind
// other than NONE, EMPTY, BLOCK or DOUBLEBLOCK builds a bare cell), so digits are kept raw.

#include "core/SquareTypes.h"

struct SquareBlocks {
    SquareTypes block = SquareTypes::EMPTY;
    SquareTypes obstacle = SquareTypes::NONE;

    bool operator==(const SquareBlocks&) const = default;
};
