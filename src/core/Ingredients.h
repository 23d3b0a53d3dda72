#pragma once
// Which ingredient each of a level's two ingredient counters refers to.

#include <cstdint>

enum class Ingredients : int32_t {
    None = 0,
    Ingredient1 = 1,
    Ingredient2 = 2,
};
