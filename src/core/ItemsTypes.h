#pragma once
// The kind of a piece. The numbers are compared and stored elsewhere (boost targets,
// the script runner's dump), so they never change.

#include <cstdint>

enum class ItemsTypes : int32_t {
    NONE = 0,
    VERTICAL_STRIPPED = 1,
    HORIZONTAL_STRIPPED = 2,
    PACKAGE = 3,
    BOMB = 4,
    INGREDIENT = 5,
};
