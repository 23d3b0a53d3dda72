/*
 * Checks how points become score, stars, bar fill, pop-ups and sounds. The fixture brings a 4x4
 * level into play, waits for the board to settle and resets the multiplier, score and stars; tests
 * then call PopupScore or destroy a solid box, and read the level, the ProgressBarScript and the
 * null audio device's history. PopupScore multiplies its value before adding it to the static
 * Score, which the goal, stars and bar follow. The praise test builds its own scenes, because it
 * needs a 5x5 board with a fixed layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameScene.h"
#include "LevelBoard.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "level/ProgressBarScript.h"
#include "platform/Devices.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {

// Stars at 100, 200 and 300; a score goal, so the goal follows the score.
const char* kLevel =
    "MODE 0\nSIZE 4/4\nLIMIT 0/40\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11 11\n11 11 11 11\n11 11 11 11\n11 11 11 11\n";
// The target is far above the points the tests award by hand, so that the goal does not complete
// and close the level under them.
const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100000 } ] })";

struct ScoringTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    // The cast to a reference throws std::bad_cast if the engine holds another kind of audio
    // device, so SetUp has to install the null one first.
    pw::NullAudioDevice& speaker() { return dynamic_cast<pw::NullAudioDevice&>(engine().audio()); }

    void SetUp() override {
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        engine().resources().Override("Levels/999", kLevel);
        engine().resources().Override("Targets/Level999", kGoals);
        app->StartLevel(999);
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
        // The board is still and nothing the fill scored counts.
        engine().Advance(0.5);
        // These resets come after the wait, since the fill can itself raise the multiplier and
        // score. A multiplier of 1 leaves points unchanged, and stars at 0 lets the first
        // threshold be crossed anew.
        level().myProduct = 1;
        level().iscombo = false;
        LevelManager::Score = 0;
        level().stars = 0;
    }
    void TearDown() override { app.reset(); }

    // Counts exact matches over everything played since the last ClearHistory, so a test that
    // wants only its own sounds has to clear the history first.
    int Played(const std::string& clip) {
        const auto& h = speaker().History();
        return static_cast<int>(std::count(h.begin(), h.end(), "sound:" + clip));
    }
    // Returns the first cell holding a solid box, or null if there is none. The result is the
    // cell, not the box, so the pointer can still be used after DestroyBlock.
    Square* SolidBox() {
        for (Square* s : level().squaresArray)
            if (s && s->type == SquareTypes::SOLIDBLOCK) return s;
        return nullptr;
    }
};

TEST_F(ScoringTest, BothMultipliersScaleThePointsAndTheScoreGoalFollows) {
    struct Case {
        int product, tool, value, added;
    } cases[] = {
        {1, 0, 10, 10},   // no tool multiplier: 0 counts as 1
        {3, 2, 10, 60},   // both at once
        {1, 3, 100, 300}, // the tool alone
        {8, 1, 100, 800}, // the board multiplier at its cap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("product " + std::to_string(c.product) + " tool " + std::to_string(c.tool));
        // Starting from 5 shows that points are added and not assigned: product 3, tool 2 and
        // value 10 take the score to 65. The goal count must then equal the whole score, not just
        // the 60 added.
        LevelManager::Score = 5;
        level().myProduct = c.product;
        level().myscore = c.tool;
        level().PopupScore(c.value, {0, 0, 0}, 1);
        EXPECT_EQ(LevelManager::Score, 5 + c.added);
        EXPECT_EQ(level().targetObject.at(0).countCollected, LevelManager::Score);
    }
}

TEST_F(ScoringTest, AboxRaisesTheMultiplierBeforeItsOwnPointsButNeverPastEight) {
    Square* box = SolidBox();
    ASSERT_NE(box, nullptr) << "the first fill leaves one solid box";
    // Already at the cap, the box cannot raise the multiplier to 9, and its own points are scaled
    // by 8.
    level().myProduct = 8;
    box->DestroyBlock();
    EXPECT_EQ(level().myProduct, 8);
    EXPECT_EQ(LevelManager::Score, 8 * level().scoreForSolidBlock);
}

TEST_F(ScoringTest, TheMultiplierFallsBackToOneThreeSecondsAfterTheBoardIsStill) {
    Square* box = SolidBox();
    ASSERT_NE(box, nullptr);
    box->DestroyBlock();
    // The box lifts the multiplier from 1 to 2 before it scores, so its own points are already
    // doubled.
    ASSERT_EQ(level().myProduct, 2);
    EXPECT_EQ(LevelManager::Score, 2 * level().scoreForSolidBlock);
    EXPECT_TRUE(level().iscombo);
    // Whatever the box's removal set moving has settled well inside the window.
    ASSERT_TRUE(engine().AdvanceUntil([&] { return !level().dragBlocked; }, 2));
    // Refilling the timer by hand gives the window a known start: 2.8 seconds leave it open, and
    // 0.4 more make 3.2, past its end.
    level().timeCombo = 3;
    engine().Advance(2.8);
    EXPECT_EQ(level().myProduct, 2) << "the window is still open";
    engine().Advance(0.4);
    EXPECT_EQ(level().myProduct, 1);
    EXPECT_FALSE(level().iscombo);
    // The timer is back at its full 3 seconds, ready for the next window.
    EXPECT_FLOAT_EQ(level().timeCombo, 3);
    // Points after the fall back are plain again.
    const int before = LevelManager::Score;
    level().PopupScore(10, {0, 0, 0}, 0);
    EXPECT_EQ(LevelManager::Score - before, 10);
}

TEST_F(ScoringTest, PassingTwoStarsAtOnceShowsBothEffectsEachWithItsSoundOnce) {
    speaker().ClearHistory();
    level().PopupScore(250, {0, 0, 0}, 0);  // from nothing past 100 and 200
    EXPECT_EQ(level().stars, 2);
    EXPECT_EQ(Played("star1"), 1);
    EXPECT_EQ(Played("star2"), 1);
    EXPECT_EQ(Played("star3"), 0);
    EXPECT_TRUE(level().star1Anim.get()->activeSelf());
    EXPECT_TRUE(level().star2Anim.get()->activeSelf());
    EXPECT_FALSE(level().star3Anim.get()->activeSelf());

    // This brings the score to 260, between the second and third marks; the 100 that follows makes
    // 360 and crosses 300.
    level().PopupScore(10, {0, 0, 0}, 0);  // more points past the same stars: no sound again
    EXPECT_EQ(Played("star1"), 1);
    EXPECT_EQ(Played("star2"), 1);

    level().PopupScore(100, {0, 0, 0}, 0);
    EXPECT_EQ(level().stars, 3);
    EXPECT_EQ(Played("star3"), 1);
    EXPECT_TRUE(level().star3Anim.get()->activeSelf());
}

TEST_F(ScoringTest, TheBarFillsTowardTheThirdStarWithTheMarksAtTheirThresholds) {
    ProgressBarScript* bar = ProgressBarScript::Instance;
    ASSERT_NE(bar, nullptr);
    // One mark for each star threshold; the checks below index them directly, so the size is
    // asserted first.
    ASSERT_EQ(bar->stars.size(), 3u);
    // 100 and 200 of 300: whole percents 33 and 66 of a 300-unit bar, from its centre.
    EXPECT_FLOAT_EQ(bar->stars[0].get()->rect.anchoredPosition.x, 300 * 33 / 100.0f - 150);
    // The percentage is cut to a whole number before it is scaled: 200 of 300 gives 66, then 198
    // units, which is 48 right of the centre. The first mark likewise lands at -51.
    EXPECT_FLOAT_EQ(bar->stars[1].get()->rect.anchoredPosition.x, 300 * 66 / 100.0f - 150);
    for (const pw::ObjectRef& star : bar->stars) EXPECT_FALSE(star.get()->Child(0)->activeSelf());

    pw::GameObject* fill = bar->slider.get();
    level().PopupScore(150, {0, 0, 0}, 0);
    EXPECT_FLOAT_EQ(bar->Fill(), 0.5f);
    EXPECT_FLOAT_EQ(fill->rect.size.x, 150);
    // The fill is placed by its middle, so a width of 150 needs an x of 75 to keep the left end
    // still.
    EXPECT_FLOAT_EQ(fill->rect.anchoredPosition.x, 75) << "the fill grows from the bar's left end";
    level().PopupScore(1000, {0, 0, 0}, 0);
    EXPECT_FLOAT_EQ(bar->Fill(), 1) << "a score past the third star fills the bar, no more";
    // IsFull changes the bar as well as answering, so the fill of 1 has to be read before this
    // call.
    EXPECT_TRUE(bar->IsFull());
    EXPECT_FLOAT_EQ(bar->Fill(), 0) << "asking whether it is full empties a full bar";
}

TEST_F(ScoringTest, APopUpShowsThePointsInThePieceColourAndGoesAfterAMoment) {
    LevelManager& lm = level();
    ASSERT_GE(lm.scoresColors.size(), 2u);
    ASSERT_EQ(lm.scoresColorsOutline.size(), lm.scoresColors.size());
    const pw::Color white{1, 1, 1, 1};
    struct Case {
        int color;
        pw::Color text, glow;
    } cases[] = {
        {1, lm.scoresColors[1], lm.scoresColorsOutline[1]},
        {-1, lm.scoresColors[0], lm.scoresColorsOutline[0]},  // a negative index takes the first entry
        {static_cast<int>(lm.scoresColors.size()), white, white},  // past the table: the template's own
    };
    pw::GameObject* canvas = engine().world().FindPath("CanvasScore");
    ASSERT_NE(canvas, nullptr);
    lm.myProduct = 3;
    lm.myscore = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.color));
        // No time passes between the cases, so earlier pop-ups are still on the canvas. The count
        // is therefore compared with the one just before, and the newest pop-up is taken as the
        // last child.
        const size_t before = canvas->ChildCount();
        lm.PopupScore(10, {0.5f, -1, 0}, c.color);
        ASSERT_EQ(canvas->ChildCount(), before + 1);
        pw::GameObject* popup = canvas->Child(canvas->ChildCount() - 1);
        pw::Text* text = popup->GetComponentInChildren<pw::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "60") << "the pop-up shows the multiplied points";
        EXPECT_EQ(text->color, c.text);
        EXPECT_EQ(popup->GetComponent<pw::Image>()->color, c.glow);
    }
    engine().Advance(0.35);
    EXPECT_EQ(canvas->ChildCount(), 0u);
}

TEST_F(ScoringTest, TheStarMarksOnTheBarLightAsTheirStarsAreEarned) {
    ProgressBarScript* bar = ProgressBarScript::Instance;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->stars.size(), 3u);
    // Child 0 of a star mark is its lit picture, so counting the active ones gives the number of
    // earned marks.
    auto lit = [&] {
        int n = 0;
        for (const pw::ObjectRef& star : bar->stars) n += star.get()->Child(0)->activeSelf() ? 1 : 0;
        return n;
    };
    // Points add up from row to row: 90, 100, 250, 250 and 350. Reaching 100 exactly already
    // lights the first mark, and adding 0 changes nothing.
    struct Case {
        int points, lit;
    } cases[] = {{90, 0}, {10, 1}, {150, 2}, {0, 2}, {100, 3}};
    for (const Case& c : cases) {
        level().PopupScore(c.points, {0, 0, 0}, 0);
        EXPECT_EQ(lit(), c.lit) << "at " << LevelManager::Score;
    }
    // Earned marks are the first ones, in order.
    for (const pw::ObjectRef& star : bar->stars) EXPECT_TRUE(star.get()->Child(0)->activeSelf());
}

// A solid box no goal counts raises the multiplier where the player can see it: the display
// reads the new multiplier at once and the badge of that multiplier pops, then shrinks away.
TEST_F(ScoringTest, ABoxShowsTheMultiplierItMakesAndItsBadge) {
    // There are seven badges for the multipliers 2 to 8, so badge k sits at index k - 2; a
    // multiplier of 1 has none.
    ASSERT_EQ(level().scoreImg.size(), 7u);
    pw::Text* display = level().numberTarget.get();
    ASSERT_NE(display, nullptr);
    Square* cell = level().GetSquare(0, 3);
    ASSERT_NE(cell, nullptr);
    for (int before = 1; before <= 8; ++before) {
        SCOPED_TRACE("multiplier " + std::to_string(before));
        if (Square* box = SolidBox()) box->DestroyBlock();  // the fill's own box first
        // A second is enough for the previous badge to shrink away, which the next line confirms
        // before a new one is provoked.
        engine().Advance(1);
        for (const pw::ObjectRef& b : level().scoreImg) ASSERT_FLOAT_EQ(b.get()->localScale.x, 0);
        level().myProduct = before;
        // The multiplier, the value last shown and the text are set together, so that the display
        // starts each round in agreement with the level.
        level().productShown = before;
        level().iscombo = false;  // a fresh window for this box, so none closes mid-case
        display->text = "X" + std::to_string(before);
        level().CreateObstacles(cell->col, cell->row, cell, SquareTypes::SOLIDBLOCK);
        speaker().ClearHistory();
        cell->DestroyBlock();
        // From 7 the box makes 8 and pops the last badge; from 8 it stays at 8, with no sound and
        // no badge.
        const int after = std::min(before + 1, 8);
        EXPECT_EQ(level().myProduct, after);
        EXPECT_EQ(display->text, "X" + std::to_string(after));
        EXPECT_EQ(Played("combo"), before < 8 ? 1 : 0);
        engine().Advance(0.5);
        for (int k = 2; k <= 8; ++k) {
            const float scale = level().scoreImg[static_cast<size_t>(k - 2)].get()->localScale.x;
            if (k == after && before < 8) EXPECT_GT(scale, 0.9f) << "badge x" << k;
            else EXPECT_FLOAT_EQ(scale, 0) << "badge x" << k;
        }
    }
    // Once the window closes the display reads X1 again.
    engine().Advance(4);
    EXPECT_EQ(level().myProduct, 1);
    EXPECT_EQ(display->text, "X1");
}

// A 5x5 board where one vertical line sets off two more by falling: three steps of the
// cascade find a line, the last two made by the falls.
const char* kChainLevel =
    "MODE 0\nSIZE 5/5\nLIMIT 0/40\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n";
// Column 0 ends in three 1s. Once they go, its 3 and 0 fall and the bottom row reads 0 0 0 2 3.
// Those zeros go, the columns above drop by one, and the row becomes 3 2 2 2 3, the third line.
// With the last two digits swapped it ends as 3 2 2 3 2, which is no line.
const std::vector<std::string> kThreeSteps{"3 1 3 1 2",
                                           "0 3 1 0 1",
                                           "1 1 3 1 0",
                                           "1 2 2 3 0",
                                           "1 0 0 2 3"};
// The same board with the bottom 2 moved away: the chain stops after two steps.
const std::vector<std::string> kTwoSteps{"3 1 3 1 2",
                                         "0 3 1 0 1",
                                         "1 1 3 1 0",
                                         "1 2 2 3 0",
                                         "1 0 0 3 2"};

TEST(Praise, ACascadeOfMoreThanTwoMatchingStepsShowsAPraiseWordWithItsCheer) {
    struct Case {
        const char* name;
        const std::vector<std::string>* board;
        bool praised;
    } cases[] = {{"three steps", &kThreeSteps, true}, {"two steps", &kTwoSteps, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene app;
        pw::Engine& engine = app.engine();
        engine.SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        engine.resources().Override("Levels/999", kChainLevel);
        engine.resources().Override("Targets/Level999", kGoals);
        app.StartLevel(999);
        ASSERT_TRUE(engine.AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
        LevelManager& level = *LevelManager::THIS;
        // Words and voices are paired by index, so the lists must be equally long for the lookup
        // below.
        ASSERT_EQ(level.gratzWords.size(), SoundBase::Instance->voices.size());
        std::string why;
        bool laid = false;
        LayOut(engine, level, *c.board, why, laid);
        ASSERT_TRUE(laid) << why;
        auto& speaker = dynamic_cast<pw::NullAudioDevice&>(engine.audio());
        speaker.ClearHistory();
        // Blocking drags before the search keeps the wait below from ending at once, since it
        // takes an unblocked board as the end of the cascade.
        level.DragBlocked(true);
        level.FindMatches();
        int shown = -1;
        ASSERT_TRUE(engine.AdvanceUntil(
            [&] {
                // The words are looked at during the whole cascade, because one may be hidden
                // again before it ends. shown stays -1 if none ever appeared.
                for (size_t i = 0; i < level.gratzWords.size(); ++i)
                    if (level.gratzWords[i].get()->activeSelf()) shown = static_cast<int>(i);
                return !level.DragBlocked();
            },
            20));
        const auto& h = speaker.History();
        if (!c.praised) {
            EXPECT_EQ(shown, -1);
            for (const std::string& voice : SoundBase::Instance->voices)
                EXPECT_EQ(std::count(h.begin(), h.end(), "sound:" + voice), 0) << voice;
            continue;
        }
        ASSERT_NE(shown, -1) << "a praise word is shown";
        const std::string voice = "sound:" + SoundBase::Instance->voices[static_cast<size_t>(shown)];
        EXPECT_EQ(std::count(h.begin(), h.end(), voice), 1) << "with the cheer of the same place";
    }
}

}  // namespace
