#pragma once
// Game time and frame time. Game time stands still while timeScale is 0 (pause); the
// unscaled values keep running for menus. Physics steps are a fixed 0.02 s of game time.

#include <cstdint>

#include "platform/WallClock.h"

namespace pw {

struct Clock {
    static constexpr float fixedDeltaTime = 0.02f;

    double time = 0;             // game seconds since the engine started
    double unscaledTime = 0;
    float deltaTime = 0;         // game seconds of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
    double physicsAccumulator = 0;
    WallClock wall;              // the date and time outside the game
};

}  // namespace pw
