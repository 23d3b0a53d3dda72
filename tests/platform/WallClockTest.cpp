// The stored text of a moment reads back to the same second, also across a change of summer
// time, and nothing else reads as a moment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/WallClock.h"

namespace {

// Runs the test in a zone with summer time, and puts the zone back after.
struct WallClockTest : ::testing::Test {
    std::optional<std::string> saved;
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (saved) setenv("TZ", saved->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

TEST_F(WallClockTest, AStoredMomentReadsBackToTheSameSecond) {
    struct Case {
        double at;
        const char* text;
    } cases[] = {
        {1798000000.75, "12/23/2026 05:26:40 +0100"},
        {1792888200, "10/25/2026 02:30:00 +0200"},  // the hour the clocks go back, once in summer time
        {1792891800, "10/25/2026 02:30:00 +0100"},  // and once again in winter time
        {1774747800, "03/29/2026 03:30:00 +0200"},  // the morning the clocks go forward
        {951782400, "02/29/2000 01:00:00 +0100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pw::LocalDateTimeText(c.at), c.text);
        const std::optional<double> back = pw::ParseLocalDateTimeText(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_DOUBLE_EQ(*back, static_cast<double>(static_cast<long long>(c.at))) << c.text;
    }
    // A text without the offset (an older form) is read as local time.
    EXPECT_EQ(pw::ParseLocalDateTimeText("12/23/2026 05:26:40"), 1798000000.0);
}

TEST_F(WallClockTest, OnlyADateAndTimeOfThatFormReads) {
    for (const char* text : {"", "yesterday", "13/01/2026 10:00:00", "02/30/2026 10:00:00", "02/29/2026 10:00:00",
                             "12/23/2026 24:00:00", "12/23/2026 10:60:00", "12/23/2026 10:00:00 +2500",
                             "12/23/2026 10:00:00 0100", "12/23/2026 10:00:00 +01", "1/2/2026 10:00:00",
                             "12/23/2026T10:00:00", "12/23/2026 10:00:0x", "12/23/2026 10:00:00 +0100 "})
        EXPECT_FALSE(pw::ParseLocalDateTimeText(text)) << text;
}

TEST(WallClockFixedTest, AFixedClockReadsWhatWasSetAndTheSystemsOtherwise) {
    pw::WallClock wall;
    wall.Set(1234.5);
    EXPECT_EQ(wall.Now(), 1234.5);
    wall.Set(std::nullopt);
    EXPECT_GT(wall.Now(), 1700000000.0);
}

}  // namespace
