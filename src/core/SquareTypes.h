#pragma once
// The kind of a board cell, and the digit a level text writes for a cell's base kind and
// obstacle. DOUBLEBLOCK exists only in level texts: a built cell with two layers is a BLOCK.

#include <cstdint>

enum class SquareTypes : int32_t {
    NONE = 0,
    EMPTY = 1,
    BLOCK = 2,
    WIREBLOCK = 3,
    SOLIDBLOCK = 4,
    DOUBLEBLOCK = 5,
    UNDESTROYABLE = 6,
    THRIVING = 7,
};
