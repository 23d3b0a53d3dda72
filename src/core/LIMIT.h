#pragma once
// How a level's limit is shown: a move count or a clock. Level texts store it as a number.

#include <cstdint>

enum class LIMIT : int32_t {
    MOVES = 0,
    TIME = 1,
};
