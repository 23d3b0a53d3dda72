#pragma once
// The one random generator of the game. Seedable, so a run with --seed repeats exactly.

#include <cstdint>
#include <random>

#include "platform/Math.h"

namespace pw {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : engine(seed) {}
    void Seed(uint64_t seed) { engine.seed(seed); }

    // Uniform over [min, max); a draw with max <= min yields min.
    int Range(int min, int max);
    // Uniform over [min, max].
    float Range(float min, float max);
    // Uniform point in the unit disc.
    Vec2 InsideUnitCircle();
    // Uniform over [0, 1).
    double Value();

private:
    std::mt19937_64 engine;
};

}  // namespace pw
