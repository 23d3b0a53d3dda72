// The life clock: lives come back for the whole time away, one a period, up to the cap,
// across a restart of the game on the real store, whatever the device clock did meanwhile.

#include <gtest/gtest.h>

#include "PlayerScene.h"
#include "../platform/TempFolder.h"
#include "core/SaveKeys.h"
#include "platform/WallClock.h"

namespace {

constexpr double kNow = 1798000000;
constexpr float kPeriod = 960;  // the default 15 minutes and 60 seconds
constexpr float kFrame = 1.0f / 60;

TEST(LIFESAddCounterTest, TheLabelShowsMinutesAndSecondsLeftOrHoursToo) {
    struct Case {
        float left;
        bool hours;
        const char* shown;
    } cases[] = {{75, false, "01:15"}, {3725, true, "01:02:05"}, {960, false, "16:00"}, {959.99f, false, "15:59"},
                 {0.5f, false, "00:00"}, {3725, false, "62:05"},  {59, true, "00:00:59"}, {-3, false, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(LIFESAddCounter::TimeText(c.left, c.hours), c.shown) << c.left;
}

TEST(LIFESAddCounterTest, ACounterShowsTheClockBelowTheCapAndFullAtIt) {
    PlayerScene p("", kNow);
    LIFESAddCounter* counter = p.AddCounter();
    p.engine().RunFrame();
    EXPECT_EQ(PlayerScene::Label(counter), "   Full");
    p.init().SpendLife(1);
    p.engine().RunFrame();
    EXPECT_EQ(PlayerScene::Label(counter), "15:59");
    InitScript::RestLifeTimer = 75.5f;
    p.engine().RunFrame();
    EXPECT_EQ(PlayerScene::Label(counter), "01:15");
}

TEST(LIFESAddCounterTest, TheTimeAwayGrantsALifeForEachFullPeriodAndKeepsTheRest) {
    struct Case {
        int lives;
        float timer;  // left on the clock when the player left
        double away;
        int livesAfter;
        float timerAfter;
    } cases[] = {
        {3, 0, 1.5 * kPeriod, 4, kPeriod / 2},          // one life, half a period already run
        {1, 0, 2.5 * kPeriod, 3, kPeriod / 2},
        {3, 0, 2 * kPeriod, 5, 0},                      // two missing, two periods: full
        {0, 0, 100 * kPeriod, 5, 0},
        {4, 100, 50, 4, 50},
        {4, 100, 99, 5, 0},                             // a second or less left is the life
        {2, 300, 300 + 3 * kPeriod - 10, 5, 0},
        {2, 300, 299 + kPeriod, 4, kPeriod + 1},
        {2, 300, -3600, 2, 300},                        // the device clock set back an hour
        {5, 0, 10 * kPeriod, 5, 0},
    };
    for (const Case& c : cases) {
        PlayerScene p("", kNow, [&](pw::StoredSettings& store) {
            store.SetInt(SaveKeys::Lauched, 1);
            store.SetInt(SaveKeys::Lifes, c.lives);
            store.SetFloat(SaveKeys::RestLifeTimer, c.timer);
            store.SetString(SaveKeys::DateOfExit, pw::LocalDateTimeText(kNow - c.away));
        });
        p.AddCounter();
        p.engine().RunFrame();
        EXPECT_EQ(InitScript::Lifes, c.livesAfter) << c.lives << " away " << c.away;
        if (c.livesAfter < 5) {
            EXPECT_NEAR(InitScript::RestLifeTimer, c.timerAfter - kFrame, 0.05) << c.lives << " away " << c.away;
        }
        EXPECT_EQ(p.engine().settings().GetInt(SaveKeys::Lifes), c.livesAfter);
    }
}

TEST(LIFESAddCounterTest, LivesComeBackAcrossARestartOnTheRealStore) {
    pw::test::TempFolder folder;
    {
        PlayerScene first(folder.str(), kNow);
        first.init().SpendLife(3);
        first.AddCounter();
        first.engine().Advance(10);
        first.SetNow(kNow + 10);
    }
    {
        // 1500 s later: the 950 s left make one life, the next 550 s of 960 leave 410.
        PlayerScene second(folder.str(), kNow + 10 + 1500);
        EXPECT_EQ(InitScript::Lifes, 2);
        second.AddCounter();
        second.engine().RunFrame();
        EXPECT_EQ(InitScript::Lifes, 3);
        EXPECT_NEAR(InitScript::RestLifeTimer, 410, 0.2);
        second.SetNow(kNow + 1600);
    }
    {
        // The device clock now reads two hours earlier: nothing is granted or taken.
        PlayerScene third(folder.str(), kNow + 1600 - 7200);
        const float left = InitScript::RestLifeTimer;
        third.AddCounter();
        third.engine().RunFrame();
        EXPECT_EQ(InitScript::Lifes, 3);
        EXPECT_NEAR(InitScript::RestLifeTimer, left - kFrame, 0.01);
        third.SetNow(kNow + 1600 - 7200 + 60);
    }
    // From the moment it read back then, a minute later counts as a minute.
    PlayerScene fourth(folder.str(), kNow + 1600 - 7200 + 120);
    const float left = InitScript::RestLifeTimer;
    fourth.AddCounter();
    fourth.engine().RunFrame();
    EXPECT_EQ(InitScript::Lifes, 3);
    EXPECT_NEAR(InitScript::RestLifeTimer, left - 60 - kFrame, 0.05);
}

TEST(LIFESAddCounterTest, TwoCountersOnScreenRunTheClockAtOneSecondASecond) {
    PlayerScene p("", kNow);
    p.init().SpendLife(2);
    p.AddCounter("LifeClock1");
    p.AddCounter("LifeClock2");
    p.engine().RunFrame();
    const float start = InitScript::RestLifeTimer;
    p.engine().Advance(30);
    EXPECT_NEAR(start - InitScript::RestLifeTimer, 30, 0.1);
}

TEST(LIFESAddCounterTest, TimeWithNoCounterShowingStillCounts) {
    PlayerScene p("", kNow);
    p.init().SpendLife(2);
    LIFESAddCounter* counter = p.AddCounter();
    p.engine().RunFrame();
    counter->gameObject()->SetActive(false);
    // A level played for 20 minutes with no clock on screen.
    p.SetNow(kNow + 1200);
    p.engine().Advance(1);
    counter->gameObject()->SetActive(true);
    p.engine().RunFrame();
    EXPECT_EQ(InitScript::Lifes, 4);
    EXPECT_NEAR(InitScript::RestLifeTimer, 2 * kPeriod - 1200, 0.2);
}

}  // namespace
