/*
 * Plays level 999 from in-memory text in a GameScene with a null renderer and checks how
 * LevelManager moves from preparation through play to a pause or the closing sequence. Start
 * builds the scene and ReachPlaying advances engine time; a test then sets Limit, timeleft, Score
 * or the status by hand and reads the outcome from the level, the settings or the screen objects.
 * THIS, Score and the events are static and outlive a scene, so the fixture destroys the scene and
 * then clears the events after a test.
 */
#include <gtest/gtest.h>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace {

// The middle 20 and the corner 50 are the cells behind the three blocks the first test counts.
// Another test finds the STARS text by its exact wording, so the two must change together.
const char* kScoreLevel =
    "MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11\n11 20 11\n11 11 50\n";
const char* kScoreGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

struct LevelManagerTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }

    // The devices and both overrides go in before StartLevel, so that the load reads them. If a
    // scene is still held, the assignment builds the new one before it destroys the old; resetting
    // app first avoids the overlap.
    void Start(const std::string& text = kScoreLevel, const std::string& goals = kScoreGoals, pw::Vec2 screen = {720, 1280}) {
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(screen), nullptr);
        engine().resources().Override("Levels/999", text);
        engine().resources().Override("Targets/Level999", goals);
        app->StartLevel(999);
    }
    // Returns false if play has not begun within 10 seconds of engine time. THIS is tested for
    // null here but not in level(), which is usable only once the scene has made its LevelManager.
    bool ReachPlaying() {
        return engine().AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10);
    }
    // A path that finds nothing counts as not shown, so false does not tell a missing object from
    // a hidden one.
    bool Shown(const char* path) {
        pw::GameObject* o = engine().world().FindPath(path);
        return o && o->activeInHierarchy();
    }
    void TearDown() override {
        app.reset();
        for (GameEvent* e : {&LevelManager::OnEnterGame, &LevelManager::OnLevelLoaded, &LevelManager::OnWin,
                             &LevelManager::OnMenuComplete, &LevelManager::OnLose})
            e->Clear();
    }
};

TEST_F(LevelManagerTest, PreparationShowsTheGoalsThenBuildsAndFliesTheFieldIn) {
    std::vector<std::string> events;
    // Both handlers are added before Start, so that events raised during loading are caught, and
    // they share one vector, which keeps the order across the two events.
    GameEvent::Subscription entered = LevelManager::OnEnterGame.Add([&] { events.push_back("enter"); });
    GameEvent::Subscription loaded = LevelManager::OnLevelLoaded.Add([&] { events.push_back("loaded"); });
    Start();
    engine().RunFrame();
    EXPECT_EQ(level().gameStatus(), GameState::PrepareGame);
    EXPECT_TRUE(level().levelLoaded);
    EXPECT_TRUE(Shown("Canvas/PrePlay"));
    EXPECT_EQ(level().targetBlocks, 3);  // one layer at (1,1), two at (2,2)
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::WaitForPopup; }, 5));
    EXPECT_FALSE(Shown("Canvas/PrePlay"));
    EXPECT_FLOAT_EQ(level().timeleft, 59);
    // The field starts far to the right and lands after a second.
    EXPECT_GT(engine().world().FindPath("GameField")->localPosition.x, 10);
    ASSERT_TRUE(ReachPlaying());
    EXPECT_NEAR(engine().world().FindPath("GameField")->localPosition.x, -3 / 2.75f, 1e-4);
    // Once on building, twice more from the board fill.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "loaded", "loaded", "loaded"}));
    EXPECT_EQ(engine().clock().timeScale, 1);
}

TEST_F(LevelManagerTest, TheClockRewritesTheLimitAndEndsTheLevelWithTheStarsEarned) {
    Start();
    ASSERT_TRUE(ReachPlaying());
    engine().Advance(10);
    EXPECT_NEAR(level().Limit, 59 - 10, 1);
    // Written straight to the static score, without PopupScore: 250 is past the marks at 100 and
    // 200 but short of 300.
    LevelManager::Score = 250;  // two stars
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameOver; }, 60));
    EXPECT_EQ(level().Limit, 0);
    EXPECT_EQ(level().gameStatus(), GameState::PreWinAnimations);
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
    // The closing sequence may still add points, so two stars is a lower bound, and the stored
    // values are compared with the live ones rather than with 2 and 250.
    EXPECT_GE(level().stars, 2);
    EXPECT_EQ(engine().settings().GetInt("Level.999.StarsCount"), level().stars);
    EXPECT_EQ(engine().settings().GetInt("Score999"), LevelManager::Score);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
}

TEST_F(LevelManagerTest, AWorseResultNeverLowersTheStoredOnes) {
    std::string hard = kScoreLevel;
    // The 17 is the length of the text being replaced. If that text were not found, replace would
    // throw std::out_of_range. The new first mark of 5000 keeps a score of 120 far from three
    // stars.
    hard.replace(hard.find("STARS 100/200/300"), 17, "STARS 5000/8000/9000");
    Start(hard);
    // The settings belong to the engine that Start has just created, so the older, better result
    // can only be planted after it.
    engine().settings().SetInt("Level.999.StarsCount", 3);
    engine().settings().SetInt("Score999", 90000);
    ASSERT_TRUE(ReachPlaying());
    LevelManager::Score = 120;
    level().gameStatus(GameState::PreWinAnimations);
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
    ASSERT_LT(level().stars, 3);
    EXPECT_EQ(engine().settings().GetInt("Level.999.StarsCount"), 3);
    EXPECT_EQ(engine().settings().GetInt("Score999"), 90000);
}

TEST_F(LevelManagerTest, TheClockStaysStoppedThroughTheClosingSequence) {
    Start();
    ASSERT_TRUE(ReachPlaying());
    level().gameStatus(GameState::PreWinAnimations);
    float frozen = level().timeleft;
    // A pop-up finishing its animation releases the clock; the closing sequence must not be run twice.
    level().stopTime = false;
    engine().Advance(1);
    EXPECT_FLOAT_EQ(level().timeleft, frozen);
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
    level().stopTime = false;
    // Seventy seconds is more than the 59 the level began with, so a clock that still ran would
    // have reached zero by now.
    engine().Advance(70);
    EXPECT_EQ(level().gameStatus(), GameState::Win);
    EXPECT_FLOAT_EQ(level().timeleft, frozen);
}

// One row of the table: the values forced on a level in play and the status expected after a
// single CheckWinLose. goalsDone becomes 100 or 10 collected out of a target of 100.
struct WinLoseCase {
    int limit;
    bool goalsDone;
    int score;
    GameState expected;
};

TEST_F(LevelManagerTest, CheckWinLoseTable) {
    const WinLoseCase cases[] = {
        {5, false, 0, GameState::Playing},            // goals open, moves left: play on
        {5, true, 0, GameState::PreWinAnimations},    // every goal reached early
        {0, false, 0, GameState::PreWinAnimations},   // out of limit with a goal open: closes with 0 stars
        {0, true, 150, GameState::PreWinAnimations},  // out of limit, goals done, a star earned
        {0, true, 50, GameState::PreWinAnimations},   // goals done but under the first star: no longer stuck
        {-3, false, 500, GameState::PreWinAnimations},
    };
    for (const WinLoseCase& c : cases) {
        Start();
        ASSERT_TRUE(ReachPlaying());
        // No frame runs between these assignments and CheckWinLose, because the clock would write
        // its own value over Limit.
        level().Limit = c.limit;
        level().targetObject[0].countCollected = c.goalsDone ? 100 : 10;
        level().targetObject[0].targetCount = 100;
        LevelManager::Score = c.score;
        level().CheckWinLose();
        EXPECT_EQ(level().gameStatus(), c.expected) << "limit " << c.limit << " done " << c.goalsDone << " score " << c.score;
        // A limit below zero counts as used up and is written back as 0, as the row with -3 shows.
        if (c.limit <= 0) {
            EXPECT_EQ(level().Limit, 0);
        }
        app.reset();
    }
}

TEST_F(LevelManagerTest, TheBackKeyOpensThePauseMenuWhichPausesTheGame) {
    // A full board, so the fill finds a move and the level stays in Playing.
    std::string grid;
    for (int r = 0; r < 9; ++r) grid += "11 11 11 11 11 11 11 11 11\n";
    Start("MODE 0\nSIZE 9/9\nLIMIT 0/20\nSTARS 100/200/300\n" + grid);
    ASSERT_TRUE(ReachPlaying());
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame();
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPause"));
    // The menu is visible one frame after the key, but the status turns to Pause only later, so
    // this has to wait.
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Pause; }, 3));
    EXPECT_EQ(engine().clock().timeScale, 0);
    float t = level().timeleft;
    engine().Advance(5);
    EXPECT_FLOAT_EQ(level().timeleft, t);
}

TEST_F(LevelManagerTest, PlayingOnFromThePauseMenuAfterTheClockRanOutLetsTheLevelClose) {
    std::string grid;
    for (int r = 0; r < 9; ++r) grid += "11 11 11 11 11 11 11 11 11\n";
    Start("MODE 0\nSIZE 9/9\nLIMIT 0/20\nSTARS 100/200/300\n" + grid);
    ASSERT_TRUE(ReachPlaying());
    // A tenth of a second is less than the menu needs to pop in, which makes the clock win the
    // race.
    level().timeleft = 0.1f;
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame();
    ASSERT_TRUE(Shown("CanvasGlobal/MenuPause"));
    // The clock runs out while the menu still pops in, so the level never pauses.
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::PreWinAnimations; }, 1));
    engine().world().FindPath("CanvasGlobal/MenuPause/Image/Play")->GetComponent<pw::Button>()->Click();
    engine().RunFrame();
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));
    EXPECT_EQ(level().gameStatus(), GameState::PreWinAnimations) << "back in play, the move search could reshuffle a closed level";
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
}

TEST_F(LevelManagerTest, AMalformedLevelIsNotStartedAndSaysWhy) {
    // Only the first star mark of 0 is wrong here; the grid matches its 3/3 size.
    Start("MODE 0\nSIZE 3/3\nLIMIT 0/20\nSTARS 0/200/300\n11 11 11\n11 11 11\n11 11 11\n");
    engine().Advance(3);
    EXPECT_FALSE(level().levelLoaded);
    EXPECT_EQ(level().gameStatus(), GameState::PrepareGame);
    EXPECT_FALSE(Shown("Canvas/PrePlay"));
    EXPECT_NE(pw::Log::Recent().find("Levels/999"), std::string::npos);

    Start("MODE 0\nSIZE 3/3\nLIMIT 0/x\n");
    engine().RunFrame();
    EXPECT_FALSE(level().levelLoaded);
    // Lines are counted from 1: MODE, SIZE, then the LIMIT line whose x is not a number.
    EXPECT_EQ(level().lastLoad().line, 3);
}

TEST_F(LevelManagerTest, ALevelThatFailsToLoadSaysSoOnScreenAndBackLeavesIt) {
    Start("MODE 0\nSIZE 3/3\nLIMIT 0/x\n");
    engine().RunFrame();
    ASSERT_FALSE(level().levelLoaded);
    ASSERT_TRUE(Shown("CanvasGlobal/LoadFailed"));
    auto* reason = engine().world().FindPath("CanvasGlobal/LoadFailed/Reason")->GetComponent<pw::Text>();
    EXPECT_EQ(reason->text, level().lastLoad().reason);
    EXPECT_FALSE(reason->text.empty());
    EXPECT_FALSE(engine().quitting());
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame();
    EXPECT_TRUE(engine().quitting());

    // A level that loads never shows the panel.
    Start();
    ASSERT_TRUE(ReachPlaying());
    EXPECT_FALSE(Shown("CanvasGlobal/LoadFailed"));
}

TEST(LevelManagerConfigure, AWrongFieldTypeIsReportedNotThrown) {
    pw::Engine engine{pw::EngineOptions{}};
    // Three wrong shapes for a list of references: a number instead of a list, a list starting
    // with a number, and a list holding null. Each must leave an entry in ctx.errors without an
    // exception, and each gets a fresh LevelManager and context, so no error carries over.
    for (const char* fields : {R"({"InGameBoosts": 7})", R"({"InGameBoosts": [1, "/Canvas"]})",
                               R"({"InGameBoosts": [null]})"}) {
        LevelManager level;
        pw::LoadContext ctx(engine.world(), nullptr, "test");
        EXPECT_NO_THROW(level.Configure(nlohmann::json::parse(fields), ctx)) << fields;
        EXPECT_FALSE(ctx.errors.empty()) << fields;
    }
    // The tolerant readers keep the default of a number field given a text.
    LevelManager level;
    pw::LoadContext ctx(engine.world(), nullptr, "test");
    EXPECT_NO_THROW(level.Configure(nlohmann::json::parse(R"({"gameLevle": "two", "squareWidth": [1]})"), ctx));
    EXPECT_EQ(level.gameLevle, 1);
    EXPECT_FLOAT_EQ(level.squareWidth, 1.2f);
}

TEST_F(LevelManagerTest, TallScreensGetALargerViewAndAShiftedPanel) {
    struct Case {
        pw::Vec2 screen;
        float viewSize;
        float panelY;
    };
    // The view grows with height over width: about 1.78 gives 6.5, 2.06 gives 7.6 and 2.17 gives
    // 8.1. Only the tallest of the three also moves the panel, by -50.
    for (Case c : {Case{{720, 1280}, 6.5f, 0}, Case{{720, 1483}, 7.6f, 0}, Case{{720, 1562}, 8.1f, -50}}) {
        Start(kScoreLevel, kScoreGoals, c.screen);
        engine().RunFrame();
        // Read before a frame passes: the camera fitter may widen the view afterwards.
        level().EnableMap(false);
        EXPECT_FLOAT_EQ(engine().world().camera().orthographicSize, c.viewSize) << c.screen.y;
        EXPECT_FLOAT_EQ(engine().world().FindPath("Canvas/Panel")->rect.anchoredPosition.y, c.panelY);
        app.reset();
    }
}

}  // namespace
