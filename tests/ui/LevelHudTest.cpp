#include <gtest/gtest.h>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "ui/LevelHud.h"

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

TEST_F(LevelHudTest, ACounterShowsWhatItsNameAsksForOnTheLevelInPlay) {
    // Three block layers (a block and a double block), two ingredient counts, level 999 itself.
    Start("MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 150/200/300\nCOLLECT COUNT 4/7\nCOLLECT ITEMS 0/0\n"
          "21 51 11\n11 11 11\n11 11 11\n");
    engine().settings().SetInt("Score999", 1234);
    engine().settings().SetInt("Score1", 55);  // level 1's best must not show on level 999
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"BestScore", "Best score:1234"}, {"TargetBlocks", "3"}, {"TargetIngr1", "4"}, {"TargetIngr2", "7"},
                 {"TargetScore", "150"},         {"Level", "999"},      {"Nonsense", "untouched"}};
    pw::GameObject* canvas = engine().world().FindPath("Canvas");
    std::vector<pw::Text*> texts;
    for (const Case& c : cases) {
        pw::GameObject* o = engine().world().CreateObject(c.name, canvas);
        pw::Text* t = o->AddComponent<pw::Text>();
        t->text = "untouched";
        o->AddComponent<Counter_>();
        texts.push_back(t);
    }
    engine().RunFrame();
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text, cases[i].shown) << cases[i].name;

    // An unchanged value is not written again; a changed one is.
    texts[0]->text = "scribbled";
    texts[1]->text = "scribbled";
    engine().settings().SetInt("Score999", 2000);
    engine().RunFrame();
    EXPECT_EQ(texts[0]->text, "Best score:2000");
    EXPECT_EQ(texts[1]->text, "scribbled");
}

}  // namespace
