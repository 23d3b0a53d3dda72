#pragma once
// How the level map draws the stars a level has earned.

#include <cstdint>

enum class StarsType : int32_t {
    Separated = 0,
    Solid = 1,
};
