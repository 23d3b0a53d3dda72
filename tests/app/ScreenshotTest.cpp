#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

// The level screen in a real window on the test's X display, saved as a PNG beside the
// build (and in /tmp/pw-shots for a person to look at).
TEST(ScreenshotTest, TheLevelScreenDrawsInARealWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    GameOptions options;
    options.engine.headless = false;
    GameApp app(options);
    std::string why;
    ASSERT_TRUE(app.OpenDevices(why)) << why;
    pw::Engine& engine = app.engine();
    app.StartLevel(6);
    auto frame = [&] { engine.RunFrame(1.0 / 60.0); };
    for (int i = 0; i < 60 * 20 && !(LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing); ++i) frame();
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    for (int i = 0; i < 30; ++i) frame();

    std::filesystem::create_directories("screenshots");
    std::filesystem::create_directories("/tmp/pw-shots");
    ASSERT_TRUE(engine.screen().SaveScreenshot("screenshots/level.png"));
    std::filesystem::copy_file("screenshots/level.png", "/tmp/pw-shots/level.png", std::filesystem::copy_options::overwrite_existing);
    // A drawn board with pieces, frame and menus is far from a blank frame in size.
    EXPECT_GT(std::filesystem::file_size("screenshots/level.png"), 40000u);
}

}  // namespace
