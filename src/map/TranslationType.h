#pragma once
// How the character gets to a level picked on the map.

#include <cstdint>

enum class TranslationType : int32_t {
    Teleportation = 0,  // it jumps there
    Walk = 1,           // it walks the path, waypoint by waypoint
};
