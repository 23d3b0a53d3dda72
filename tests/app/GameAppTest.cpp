// The launcher's side of the level controller: which level a start opens, and a designer's
// level file that stands in for a level number.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../platform/TempFolder.h"
#include "app/GameApp.h"
#include "level/LevelManager.h"

namespace {

const char* kScoreLevel =
    "MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11\n11 20 11\n11 11 50\n";
const char* kScoreGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

struct GameAppTest : ::testing::Test {
    std::unique_ptr<GameApp> app;

    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    bool ReachPlaying() {
        return engine().AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10);
    }
};

TEST_F(GameAppTest, OnlyAShippedLevelThatLoadedIsRememberedAsTheOneToOpen) {
    app = std::make_unique<GameApp>(GameOptions{});
    auto start = [&](int number) {
        app->StartLevel(number);
        engine().Advance(0.5);
        return LevelManager::THIS && LevelManager::THIS->levelLoaded;
    };
    ASSERT_TRUE(start(2));
    EXPECT_EQ(engine().settings().GetInt("OpenLevel"), 2);
    // A level that does not exist is played as asked (and fails), but is not remembered.
    EXPECT_FALSE(start(77));
    EXPECT_EQ(level().currentLevel, 77);
    EXPECT_EQ(engine().settings().GetInt("OpenLevel"), 2);
    engine().resources().Override("Levels/5", "MODE 0\nSIZE 3/3\nLIMIT 0/x\n");
    EXPECT_FALSE(start(5));
    EXPECT_EQ(engine().settings().GetInt("OpenLevel"), 2);
    EXPECT_EQ(app->ChosenLevel(), 2);
    // What an older version may have left behind: a level that never existed.
    engine().settings().SetInt("OpenLevel", 999);
    EXPECT_EQ(app->ChosenLevel(), 1);
}

TEST_F(GameAppTest, ADesignersLevelTouchesNoneOfThePlayersProgress) {
    pw::test::TempFolder temp;
    const auto text = temp.Write("try.txt", kScoreLevel);
    temp.Write("try.json", kScoreGoals);
    app = std::make_unique<GameApp>(GameOptions{});
    pw::StoredSettings& store = engine().settings();
    store.SetInt("OpenLevel", 3);
    int number = 0;
    std::string why;
    ASSERT_TRUE(app->UseLevelFile(text.string(), number, why)) << why;
    app->StartLevel(number);
    ASSERT_TRUE(ReachPlaying());
    EXPECT_TRUE(level().designerLevel);
    LevelManager::Score = 250;
    level().gameStatus(GameState::PreWinAnimations);
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
    EXPECT_EQ(store.GetInt("OpenLevel"), 3);
    EXPECT_FALSE(store.HasKey("Level." + std::to_string(number) + ".StarsCount"));
    EXPECT_FALSE(store.HasKey("Score" + std::to_string(number)));

    // The next shipped level is the player's again.
    app->StartLevel(2);
    ASSERT_TRUE(ReachPlaying());
    EXPECT_FALSE(level().designerLevel);
    EXPECT_EQ(store.GetInt("OpenLevel"), 2);
}

}  // namespace
