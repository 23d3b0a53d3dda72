#include <gtest/gtest.h>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"

namespace {

std::string Level(const char* limit) {
    return std::string("MODE 0\nSIZE 3/3\nLIMIT ") + limit +
           "\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n11 11 11\n11 11 11\n11 11 11\n";
}
const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

struct LevelHudTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    void Start(const std::string& text) {
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), nullptr);
        engine().resources().Override("Levels/999", text);
        engine().resources().Override("Targets/Level999", kGoals);
        app->StartLevel(999);
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
    }
    std::string LimitText() { return engine().world().FindPath("Canvas/Panel/HudBar/LimitText")->GetComponent<pw::Text>()->text; }
};

TEST_F(LevelHudTest, TheClockShowsSecondsOnlyEvenPastAMinute) {
    Start(Level("1/20"));  // a time level
    struct Case {
        float timeleft;
        const char* shown;
    } cases[] = {{64, "00:64"}, {59, "00:59"}, {5, "00:05"}, {130, "00:130"}};
    for (const Case& c : cases) {
        LevelManager::THIS->timeleft = c.timeleft;
        engine().RunFrame();
        EXPECT_EQ(LimitText(), c.shown) << c.timeleft;
    }
}

TEST_F(LevelHudTest, TheClockTurnsRedForTheLastHalfMinuteOfPlay) {
    // A board big enough to always offer a move, so play is never a reshuffle.
    std::string text = "MODE 0\nSIZE 7/7\nLIMIT 1/50\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n";
    for (int r = 0; r < 7; ++r) text += "11 11 11 11 11 11 11\n";
    Start(text);
    const pw::Color red{0.84705883f, 0, 0, 1}, white{1, 1, 1, 1};
    pw::Text* limit = engine().world().FindPath("Canvas/Panel/HudBar/LimitText")->GetComponent<pw::Text>();
    struct Case {
        float timeleft;
        pw::Color colour;
    } cases[] = {{45, white}, {30, red}, {12, red}, {31.6f, white}};
    for (const Case& c : cases) {
        ASSERT_TRUE(engine().AdvanceUntil([] { return LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
        LevelManager::THIS->timeleft = c.timeleft;
        engine().RunFrame();
        EXPECT_EQ(limit->color, c.colour) << c.timeleft;
    }
}

}  // namespace
