#include "platform/Random.h"

namespace pw {

namespace {
// 2^24 steps: every float the [0, 1] lerp can tell apart, both ends included.
constexpr uint64_t kFloatSteps = uint64_t{1} << 24;
}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The span of two ints fits an unsigned 64-bit draw even for [INT_MIN, INT_MAX).
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    std::uniform_int_distribution<uint64_t> draw(0, span - 1);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw(engine)));
}

float Random::Range(float min, float max) {
    std::uniform_int_distribution<uint64_t> draw(0, kFloatSteps);
    const uint64_t step = draw(engine);
    // The end is returned as given: min + (max - min) need not round back to max.
    if (step == kFloatSteps) return max;
    const double t = static_cast<double>(step) / static_cast<double>(kFloatSteps);
    const float value = static_cast<float>(min + (static_cast<double>(max) - min) * t);
    const float low = min < max ? min : max;
    const float high = min < max ? max : min;
    return value < low ? low : (value > high ? high : value);
}

Vec2 Random::InsideUnitCircle() {
    // Rejection keeps the density uniform; a polar draw would crowd the centre.
    while (true) {
        const float x = static_cast<float>(Value() * 2 - 1);
        const float y = static_cast<float>(Value() * 2 - 1);
        if (x * x + y * y <= 1) return {x, y};
    }
}

double Random::Value() {
    // The top 53 bits make every double step in [0, 1) equally likely and never 1.
    return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

}  // namespace pw
