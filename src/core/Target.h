#pragma once
// The goal kind of a level and of each goal record; goal lists store it as a number.

#include <cstdint>

enum class Target : int32_t {
    SCORE = 0,
    COLLECT = 1,
    INGREDIENT = 2,
    BLOCKS = 3,
};
