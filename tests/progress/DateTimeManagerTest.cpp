// Stored moments and whether a day, an hour or a minute has passed since one, on the whole
// time elapsed.

#include <gtest/gtest.h>

#include "platform/StoredSettings.h"
#include "platform/WallClock.h"
#include "progress/DateTimeManager.h"

namespace {

constexpr double kNow = 1798000000;

TEST(DateTimeManagerTest, APeriodHasPassedWhenTheWholeTimeSinceReachesIt) {
    enum class Check { Day, Hour, Minute };
    struct Case {
        Check check;
        double ago;
        bool passed;
    } cases[] = {
        {Check::Day, 24 * 3600, true},      {Check::Day, 24 * 3600 - 1, false}, {Check::Day, 3 * 24 * 3600, true},
        {Check::Hour, 24 * 3600, true},     {Check::Hour, 90 * 60, true},       {Check::Hour, 59 * 60, false},
        {Check::Minute, 60, true},          {Check::Minute, 59, false},         {Check::Minute, 2 * 3600, true},
        {Check::Day, -2 * 24 * 3600, false},  // the device clock set back: a moment still to come
    };
    for (const Case& c : cases) {
        pw::StoredSettings store;
        pw::WallClock wall;
        wall.Set(kNow - c.ago);
        DateTimeManager dates(store, wall);
        dates.SetDateTimeNow("reward");
        wall.Set(kNow);
        bool passed = false;
        switch (c.check) {
            case Check::Day: passed = dates.IsDayPassed("reward"); break;
            case Check::Hour: passed = dates.IsHourPassed("reward"); break;
            case Check::Minute: passed = dates.IsMinutesPassed("reward"); break;
        }
        EXPECT_EQ(passed, c.passed) << static_cast<int>(c.check) << " " << c.ago;
        // A passed period reads as passed until a new moment is stored.
        if (c.passed) {
            EXPECT_TRUE(dates.IsMinutesPassed("reward"));
        }
    }
}

TEST(DateTimeManagerTest, NoMomentOrAnUnreadableOneCountsAsPassedAndReadsAsNow) {
    pw::StoredSettings store;
    pw::WallClock wall;
    wall.Set(kNow);
    DateTimeManager dates(store, wall);
    EXPECT_TRUE(dates.IsDayPassed("never"));
    EXPECT_DOUBLE_EQ(dates.GetLastDateTime("never"), kNow);
    store.SetString("broken", "yesterday at noon");
    EXPECT_TRUE(dates.IsHourPassed("broken"));
    EXPECT_DOUBLE_EQ(dates.GetLastDateTime("broken"), kNow);
    wall.Set(kNow - 100.25);
    dates.SetDateTimeNow("then");
    wall.Set(kNow);
    EXPECT_DOUBLE_EQ(dates.GetLastDateTime("then"), kNow - 101);  // whole seconds are kept
}

}  // namespace
