/*
 * Checks the choice of background picture as plain arithmetic, and the picture beside the limit in
 * a running scene taken through three levels.
 */
#include <gtest/gtest.h>

#include "MenuScene.h"
#include "ui/ScreenDecorations.h"

namespace {

TEST(ScreenDecorationsTest, TheBackgroundChangesEveryTwentyLevelsAndStaysOnTheLastPicture) {
    // Pictures count from 0 and levels from 1: level 20 still gives 0 and 21 gives 1. Level 200
    // would be far past the end and stays on 2, and level 0 gives the first picture.
    struct Case {
        int level, pictures, shown;
    } cases[] = {{1, 3, 0}, {20, 3, 0}, {21, 3, 1}, {40, 3, 1}, {41, 3, 2}, {200, 3, 2}, {0, 3, 0}, {25, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Background::PictureFor(c.level, 20, c.pictures), c.shown) << c.level;
}

struct MovesLabelTest : menus::MenuScene {};

// The level screen's limit label follows the level played, also when a time level follows
// a moves level in the same scene.
TEST_F(MovesLabelTest, TheLimitLabelShowsTheKindOfTheLevelsLimit) {
    const std::string label = "Canvas/Panel/HudBar/MovesLabel";
    StartOn(1, menus::Level("1/59"), menus::kGoals);
    EXPECT_TRUE(Shown(label));
    EXPECT_EQ(Picture(label), "icon_time");
    engine().resources().Override("Levels/2", menus::Level("0/20"));
    level().gameLevle = 2;
    // The level number is set first, since PrepareGame starts the level it names without building
    // a new scene.
    level().gameStatus(GameState::PrepareGame);
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(Picture(label), "icon_moves");
    engine().resources().Override("Levels/3", menus::Level("1/59"));
    engine().resources().Override("Targets/Level3", menus::kGoals);
    level().gameLevle = 3;
    level().gameStatus(GameState::PrepareGame);
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(Picture(label), "icon_time");
}

}  // namespace
