/*
 * Checks the bounds of each kind of random draw and that a seed fixes the whole sequence. The
 * generators have fixed seeds, so a failure comes back on the next run.
 */
#include "platform/Random.h"

#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(RandomTest, IntegerDrawsStayInHalfOpenRange) {
    struct Case {
        int min, max;
        std::set<int> possible;
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {-2, 1, {-2, -1, 0}},
        {7, 8, {7}},
        {5, 5, {5}},
        {5, 3, {5}},
    };
    Random random(1);
    for (const Case& c : cases) {
        std::set<int> seen;
        // Comparing sets also demands that each possible value turns up; with four values, 400
        // draws miss a given one with a chance of 0.75 to the power 400.
        for (int i = 0; i < 400; ++i) seen.insert(random.Range(c.min, c.max));
        EXPECT_EQ(seen, c.possible) << "[" << c.min << ", " << c.max << ")";
    }
}

TEST(RandomTest, FullIntegerSpanDoesNotOverflow) {
    Random random(2);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The span is 2^32 - 1, which does not fit an int.
        const int value = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(value, INT_MAX);
        negative |= value < 0;
        positive |= value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatDrawsStayInClosedRange) {
    struct Case {
        float min, max;
    };
    // Floats near 1e6 lie 1/16 apart, so rounding can easily land on max, which is allowed here.
    const Case cases[] = {{0.f, 1.f}, {-0.5f, 0.5f}, {2.f, 2.f}, {1e6f, 1e6f + 1.f}};
    Random random(3);
    for (const Case& c : cases) {
        for (int i = 0; i < 1000; ++i) {
            const float value = random.Range(c.min, c.max);
            EXPECT_GE(value, c.min);
            EXPECT_LE(value, c.max);
        }
    }
}

TEST(RandomTest, UnitDiscAndValueBounds) {
    Random random(4);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(random.InsideUnitCircle().Length(), 1.f);
        const double value = random.Value();
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
}

// Mixes the kinds of draw, 24 values in all, so they must share one repeatable sequence.
std::vector<double> Draws(Random& random) {
    std::vector<double> draws;
    for (int i = 0; i < 8; ++i) {
        draws.push_back(random.Range(0, 1000));
        draws.push_back(random.Range(0.f, 1.f));
        draws.push_back(random.InsideUnitCircle().x);
    }
    return draws;
}

TEST(RandomTest, SameSeedRepeatsTheRun) {
    Random first(42), second(42), other(43);
    const auto run = Draws(first);
    EXPECT_EQ(Draws(second), run);
    EXPECT_NE(Draws(other), run);

    // Seeding again must discard the state left by the earlier draws.
    first.Seed(42);
    EXPECT_EQ(Draws(first), run);
}

}  // namespace
}  // namespace pw
