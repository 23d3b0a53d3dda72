/*
 * Checks the pop-up that offers to continue a level that is about to be lost. The first test calls
 * PreFailed::GoalsReached on hand-filled LevelFields and needs no scene. The others start level 1
 * from an overridden level text, bring up the panel through Open and read its pictures, texts and
 * marks.
 */
#include <gtest/gtest.h>

#include "MenuScene.h"
#include "core/LevelFields.h"
#include "ui/PreFailed.h"

namespace {

// The star row compares the score with star1 alone: 1000 earns it and 999 does not. The goal row
// depends on the target: with 15 of 15 and 4 of 5 collected it stays open, although the score of
// 1200 earns the star.
TEST(PreFailedTest, TheFirstRowFollowsTheLevelsGoalAndTheSecondTheFirstStar) {
    struct Case {
        const char* what;
        Target target;
        int score;
        std::vector<std::pair<int, int>> goals;  // targetCount, countCollected of the level's goal records
        int count1, count2, blocks;
        bool goal, oneStar;
    } cases[] = {
        {"score reached", Target::SCORE, 1000, {}, 0, 0, 0, true, true},
        {"score one short", Target::SCORE, 999, {}, 0, 0, 0, false, false},
        {"all pieces collected, no star", Target::COLLECT, 10, {{15, 15}, {5, 7}}, 15, 5, 0, true, false},
        {"one kind still missing", Target::COLLECT, 1200, {{15, 15}, {5, 4}}, 15, 5, 0, false, true},
        {"ingredients down", Target::INGREDIENT, 0, {{2, 2}}, 2, 0, 0, true, false},
        {"ingredients without goal records", Target::INGREDIENT, 0, {}, 0, 0, 0, true, false},
        {"blocks left", Target::BLOCKS, 1000, {}, 0, 0, 3, false, true},
        {"blocks cleared", Target::BLOCKS, 0, {}, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        LevelFields level;
        level.target = c.target;
        level.star1 = 1000;
        // The slot counts are set apart from the goal records. An ingredient level with no records
        // and both counts at 0 counts as reached.
        level.ingrCountTarget = {c.count1, c.count2};
        for (auto [count, collected] : c.goals) {
            TargetObject t;
            t.type = c.target;
            t.targetCount = count;
            t.countCollected = collected;
            level.targetObject.push_back(t);
        }
        // A score goal among collect goals does not hold the collect row back.
        TargetObject score;
        score.type = Target::SCORE;
        // This is far above every score in the table, so if it counted, the other kinds of level
        // could not reach their goal.
        score.targetCount = 1'000'000;
        if (c.target != Target::SCORE) level.targetObject.push_back(score);
        const PreFailed::Reached r = PreFailed::GoalsReached(level, c.score, c.blocks);
        EXPECT_EQ(r.goal, c.goal) << c.what;
        EXPECT_EQ(r.oneStar, c.oneStar) << c.what;
    }
}

struct PreFailedSceneTest : menus::MenuScene {
    // Needs a level started by StartOn. The limit and score are set before the status changes, so
    // the panel finds them when it opens, and the frame afterwards lets it show.
    void Open(int score) {
        level().stopTime = true;
        level().Limit = 0;
        LevelManager::Score = score;
        level().gameStatus(GameState::PreFailed);
        engine().RunFrame();
    }
};

// What Buy offers follows the level's limit: a picture of its kind and how much more of it.
TEST_F(PreFailedSceneTest, TheBuyButtonShowsTheLimitsKindAndWhatContinuingAdds) {
    struct Case {
        const char* limit;
        const char* picture;
        const char* extra;
    } cases[] = {{"0/20", "icon_moves", "+5"}, {"1/59", "icon_time", "+30"}};
    for (const Case& c : cases) {
        StartOn(1, menus::Level(c.limit), menus::kGoals);
        // Set after StartOn, so that it lands on the level just started and is in place before the
        // panel opens.
        level().FailedCost = 9;
        Open(0);
        EXPECT_EQ(Picture("CanvasGlobal/PreFailed/Buy/Icon"), c.picture) << c.limit;
        EXPECT_EQ(Text("CanvasGlobal/PreFailed/Buy/Extra"), c.extra) << c.limit;
        EXPECT_EQ(Text("CanvasGlobal/PreFailed/Buy/Price"), "9") << c.limit;
    }
}

TEST_F(PreFailedSceneTest, TheGoalMarksTickWhatTheLevelReached) {
    const std::string marks = "CanvasGlobal/PreFailed/Banner/Targets/";
    StartOn(1, menus::Level("0/20"), menus::kGoals);
    Open(50);  // the first star is at 100
    // Each row has a check and an uncheck object of which one shows, so both are looked at.
    EXPECT_FALSE(Shown(marks + "TargetCheck1"));
    EXPECT_TRUE(Shown(marks + "TargetUnCheck1"));
    EXPECT_FALSE(Shown(marks + "TargetCheck2"));
    EXPECT_TRUE(Shown(marks + "TargetUnCheck2"));

    // Opened again later in the same level, the marks are set afresh.
    Panel("PreFailed")->SetActive(false);
    // 150 passes the first star at 100, which ticks both rows of this level.
    Open(150);
    EXPECT_TRUE(Shown(marks + "TargetCheck1"));
    EXPECT_FALSE(Shown(marks + "TargetUnCheck1"));
    EXPECT_TRUE(Shown(marks + "TargetCheck2"));
    EXPECT_FALSE(Shown(marks + "TargetUnCheck2"));

    // A collect level: every piece collected ticks row 1 whatever the score, and row 1
    // shows the goal's own picture.
    StartOn(1, menus::Level("0/20", "1", "4/0", "2/0"),
            R"({ "targets": [ { "type": 1, "icon": "item_yellow", "color": 1, "targetCount": 4 } ] })");
    // All 4 of 4 are collected before the panel opens, while a score of 0 leaves the star row
    // unticked.
    level().targetObject[0].countCollected = 4;
    Open(0);
    EXPECT_TRUE(Shown(marks + "TargetCheck1"));
    EXPECT_TRUE(Shown(marks + "TargetUnCheck2"));
    EXPECT_EQ(Picture(marks + "Icon1"), "item_yellow");
    EXPECT_EQ(Text(marks + "Goal1"), "Pieces to collect");
}

}  // namespace
