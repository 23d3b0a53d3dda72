// Goals as a player reaches them: each kind counts what one swap destroys, and the level
// closes as soon as every goal is done, long before its clock runs out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameScene.h"
#include "LevelBoard.h"
#include "board/BoardNotation.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Devices.h"
#include "platform/World.h"

namespace {

// No line anywhere; swapping (2, 0) right lines up three 0s in the top row.
const std::vector<std::string> kBoard = {"0 0 1 0",
                                         "1 2 3 2",
                                         "2 3 2 3",
                                         "3 1 3 1"};
// Differs from kBoard only at (0, 3), where an ingredient replaces the 3. It already lies in the
// bottom row, below one of the three 0s the swap destroys.
const std::vector<std::string> kBoardWithIngredient = {"0 0 1 0",
                                                       "1 2 3 2",
                                                       "2 3 2 3",
                                                       "i 1 3 1"};

// Builds a 4x4 level in which only the top row varies, as that is where the swap makes its line.
// topRow must hold four cell tokens separated by spaces.
std::string LevelText(const std::string& topRow) {
    return "MODE 0\nSIZE 4/4\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 10/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n" + topRow +
           "\n11 11 11 11\n11 11 11 11\n11 11 11 11\n";
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The goals are the JSON text of the level's target file.
struct Case {
    const char* name;
    std::string levelText;
    std::string goals;
    std::vector<std::string> board;
};

// The scene is created in the test body, so engine() is valid only after that, and level() only
// once the LevelManager exists.
struct GoalCountingTest : ::testing::TestWithParam<Case> {
    std::unique_ptr<GameScene> app;
    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    void TearDown() override { app.reset(); }
};

// Counts how often a clip was played since the device was installed. The cast throws unless the
// engine's audio is a NullAudioDevice, so tests install one before they call this.
int Played(pw::Engine& engine, const std::string& clip) {
    const auto& h = dynamic_cast<pw::NullAudioDevice&>(engine.audio()).History();
    return static_cast<int>(std::count(h.begin(), h.end(), "sound:" + clip));
}

TEST_P(GoalCountingTest, OneSwapReachesTheGoalAndClosesTheLevelEarly) {
    const Case& c = GetParam();
    app = std::make_unique<GameScene>();
    // Installed before the level starts, so the history holds every sound of the level.
    engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
    engine().resources().Override("Levels/999", c.levelText);
    engine().resources().Override("Targets/Level999", c.goals);
    app->StartLevel(999);
    ASSERT_TRUE(engine().AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
    std::string why;
    bool laidOut = false;
    LayOut(engine(), level(), c.board, why, laidOut);
    ASSERT_TRUE(laidOut) << why;
    // Makes sure the laid-out board has not met the goal by itself; otherwise the swap would prove
    // nothing.
    ASSERT_FALSE(level().AllTargetsDone());

    ASSERT_TRUE(DragPiece(level(), 2, 0, {1, 0, 0}, 0.6f, why)) << why;
    // Waits for any state other than Playing, so a level that ends the wrong way stops the wait as
    // well and is caught by the state check below.
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() != GameState::Playing; }, 10))
        << "the level went on with " << level().targetObject[0].countCollected << " of "
        << level().targetObject[0].targetCount;
    EXPECT_TRUE(level().AllTargetsDone());
    EXPECT_EQ(level().gameStatus(), GameState::PreWinAnimations);
    // With this much left on the clock, it was the goal and not the time that closed the level.
    EXPECT_GT(level().timeleft, 40);
    // A goal the player watches count down sounds once when it is reached; the score has its stars.
    EXPECT_EQ(Played(engine(), "targetDone"), level().targetObject[0].type == Target::SCORE ? 0 : 1);
    ASSERT_TRUE(engine().AdvanceUntil([&] { return level().gameStatus() == GameState::Win; }, 60));
}

// Each goal is within reach of one line of three 0s. Three reds fill a count of 3, and the "20 20
// 20 11" row puts its layered cells at columns 0 to 2, exactly where the line forms.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, GoalCountingTest,
    ::testing::Values(
        Case{"Score", LevelText("11 11 11 11"),
             R"({ "targets": [ { "type": 0, "icon": "icon_score", "targetCount": 30 } ] })", kBoard},
        Case{"CollectByColour", LevelText("11 11 11 11"),
             R"({ "targets": [ { "type": 1, "icon": "item_red", "color": 0, "targetCount": 3 } ] })", kBoard},
        Case{"IngredientToTheBottomRow", LevelText("11 11 11 11"),
             R"({ "targets": [ { "type": 2, "icon": "ingredient_1", "targetCount": 1 } ] })", kBoardWithIngredient},
        Case{"BlockLayers", LevelText("20 20 20 11"),
             R"({ "targets": [ { "type": 3, "icon": "icon_block", "targetCount": 3 } ] })", kBoard}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A solid box a block goal counts flies to the multiplier display and opens its window
// again; it sounds the multiplier's rise only while there is room to rise.
TEST(GoalCounting, ASolidBoxFliesToTheMultiplierAndSoundsOnlyBelowTheCap) {
    // The multiplier's cap is 8, so 3 leaves room to rise and 8 does not.
    for (int product : {3, 8}) {
        SCOPED_TRACE(product);
        GameScene app;
        pw::Engine& engine = app.engine();
        engine.SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        engine.resources().Override("Levels/999", LevelText("11 11 11 11"));
        engine.resources().Override("Targets/Level999",
                                    R"({ "targets": [ { "type": 3, "icon": "solid_box", "targetCount": 5 } ] })");
        app.StartLevel(999);
        ASSERT_TRUE(engine.AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
        engine.Advance(0.5);
        LevelManager& level = *LevelManager::THIS;
        Square* box = nullptr;
        for (Square* s : level.squaresArray)
            if (s->type == SquareTypes::SOLIDBLOCK) box = s;
        ASSERT_NE(box, nullptr) << "the first fill makes one solid box";
        level.myProduct = product;
        // Closed by hand, so finding it open later shows that the flying box opened it.
        level.iscombo = false;
        // Sounds played before the box is destroyed are subtracted, leaving only those the box
        // causes.
        const int combosBefore = Played(engine, "combo");

        // No frame runs between this call and the checks below: the goal, the sound and the flying
        // picture are all due at once.
        box->DestroyBlock();
        EXPECT_EQ(level.targetObject[0].countCollected, 1);
        EXPECT_EQ(Played(engine, "combo") - combosBefore, product < 8 ? 1 : 0);
        EXPECT_TRUE(level.ingredientFly);
        pw::GameObject* picture = engine.world().FindByName("TargetFly");
        ASSERT_NE(picture, nullptr);
        // The picture is destroyed when it arrives. This reference then reads as empty, while the
        // raw pointer would dangle.
        pw::ObjectRef flying(picture);

        // It grows in place for half a second, then the window opens and it flies.
        engine.Advance(0.6);
        EXPECT_TRUE(level.iscombo);
        // The window opened only about 0.1 s ago (0.6 s less the half second of growing), so
        // nearly all of its time must remain.
        EXPECT_GT(level.timeCombo, 2.8f);
        // In all 1.3 s after the hit, the flight is over: the picture is gone and the flag that
        // marked it is down.
        engine.Advance(0.7);
        EXPECT_FALSE(flying);
        EXPECT_FALSE(level.ingredientFly);
    }
}

// What each goal kind takes of what the board destroys.
TEST(TargetObject, SetOffCountsWhatEachKindTakes) {
    // In order: whether it is a piece, its colour, its picture, whether it is a block layer,
    // whether it is a solid box, and its score.
    GoalOffer redPiece{true, 0, "item_red", false, false, 120};
    GoalOffer ingredient{true, 1000, "ingredient_1", false, false, 120};
    GoalOffer layer{false, 0, {}, true, false, 120};
    GoalOffer box{false, 0, {}, false, true, 120};
    // The last number in each goal is the count it starts with. A red goal at 1 of 5 that is
    // offered a red piece goes to 2; a refused offer leaves the count alone. A score goal returns
    // false yet adds the 120 points, here past its target of 100. Ingredients go by picture:
    // colour 1000 is accepted by a goal whose colour is 0. Block goals go by icon, so "icon_block"
    // takes layers and "solid_box" takes boxes.
    struct Row {
        TargetObject goal;
        GoalOffer offer;
        bool accepted;
        int countCollected;
    } rows[] = {
        {{Target::COLLECT, "item_red", 0, 5, 1}, redPiece, true, 2},
        {{Target::COLLECT, "item_green", 1, 5, 1}, redPiece, false, 1},
        {{Target::COLLECT, "item_red", 0, 5, 1}, layer, false, 1},
        {{Target::INGREDIENT, "ingredient_1", 0, 2, 0}, ingredient, true, 1},
        {{Target::INGREDIENT, "ingredient_2", 0, 2, 0}, ingredient, false, 0},
        {{Target::BLOCKS, "icon_block", 0, 9, 3}, layer, true, 4},
        {{Target::BLOCKS, "icon_block", 0, 9, 3}, box, false, 3},
        {{Target::BLOCKS, "solid_box", 0, 9, 3}, box, true, 4},
        {{Target::SCORE, "icon_score", 0, 100, 0}, redPiece, false, 120},
    };
    // Taken by reference because SetOff changes the goal's own count, which is read right after
    // it.
    for (Row& r : rows) {
        SCOPED_TRACE(r.goal.icon + " offered " + std::string(r.offer.picture));
        EXPECT_EQ(r.goal.SetOff(r.offer, 1), r.accepted);
        EXPECT_EQ(r.goal.countCollected, r.countCollected);
    }
}

}  // namespace
