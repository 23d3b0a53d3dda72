#include <gtest/gtest.h>

#include "ui/ScreenDecorations.h"

namespace {

TEST(ScreenDecorationsTest, TheBackgroundChangesEveryTwentyLevelsAndStaysOnTheLastPicture) {
    struct Case {
        int level, pictures, shown;
    } cases[] = {{1, 3, 0}, {20, 3, 0}, {21, 3, 1}, {40, 3, 1}, {41, 3, 2}, {200, 3, 2}, {0, 3, 0}, {25, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(Background::PictureFor(c.level, 20, c.pictures), c.shown) << c.level;
}

}  // namespace
