#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

// The level screen in a real window on the test's X display, saved as PNGs beside the
// build and in /tmp/pw-shots for a person to look at: the still board, then mid-cascade.
struct ScreenshotTest : ::testing::Test {
    void Save(pw::Engine& engine, const std::string& name) {
        std::filesystem::create_directories("screenshots");
        std::filesystem::create_directories("/tmp/pw-shots");
        std::string path = "screenshots/" + name;
        ASSERT_TRUE(engine.screen().SaveScreenshot(path));
        std::filesystem::copy_file(path, "/tmp/pw-shots/" + name, std::filesystem::copy_options::overwrite_existing);
        // A drawn board with pieces, frame and menus is far from a blank frame in size.
        EXPECT_GT(std::filesystem::file_size(path), 40000u) << name;
    }
};

TEST_F(ScreenshotTest, TheLevelScreenDrawsInARealWindowStillAndMidCascade) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    GameOptions options;
    options.engine.headless = false;
    options.engine.seed = 11;
    GameApp app(options);
    std::string why;
    ASSERT_TRUE(app.OpenDevices(why)) << why;
    pw::Engine& engine = app.engine();
    app.StartLevel(6);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    };
    frames(50);
    Save(engine, "preplay.png");
    for (int i = 0; i < 60 * 20 && !(LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing); ++i) frames(1);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    frames(60);
    Save(engine, "level.png");

    int col = 0, row = 0;
    pw::Vec3 dir;
    ASSERT_TRUE(FirstPossibleMove(*LevelManager::THIS, col, row, dir));
    ASSERT_TRUE(DragPiece(*LevelManager::THIS, col, row, dir, 0.6f, why)) << why;
    frames(12);  // pieces exploding, about to fall
    Save(engine, "cascade.png");

    // The developer key W closes the level: the closing sequence, then the completion menu.
    for (int i = 0; i < 60 * 10 && !BoardStill(*LevelManager::THIS); ++i) frames(1);
    engine.input().ReleaseKey(pw::Key::W);
    for (int i = 0; i < 60 * 60 && LevelManager::THIS->gameStatus() != GameState::Win; ++i) frames(1);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Win);
    frames(40);
    Save(engine, "complete.png");
}

}  // namespace
