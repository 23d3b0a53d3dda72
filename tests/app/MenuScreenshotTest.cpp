#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/Screenshots.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"

namespace {

// The start screen and the pop-up panels in a real window, saved as PNGs in the build tree
// (tests/app/screenshots) for a person to look at. Fixed headless frames; only the shots
// are drawn.
struct MenuScreenshotTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        GameOptions options;
        options.engine.headless = true;
        options.engine.seed = 11;
        app = std::make_unique<GameApp>(options);
        std::string why;
        ASSERT_TRUE(app->OpenDevices(why)) << why;
    }
    pw::Engine& engine() { return app->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::Button>()->Click();
        Frames(1);
    }
    bool WaitFor(GameState state) {
        return engine().AdvanceUntil([state] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == state; }, 30);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
    std::unique_ptr<GameApp> app;
};

TEST_F(MenuScreenshotTest, TheStartScreenAndItsSettingsDraw) {
    engine().LoadScene("main");
    Frames(30);
    Save("start.png");
    Press("Canvas/Settings");
    Frames(40);
    Save("settings.png");
}

TEST_F(MenuScreenshotTest, ThePauseFailedCompletionAndPlayMenusDraw) {
    app->StartLevel(1);
    ASSERT_TRUE(WaitFor(GameState::Playing));
    Frames(30);
    Press("Canvas/Panel/Pause");
    Frames(40);
    Save("pause.png");
    Press("CanvasGlobal/MenuPause/Image/Quit");
    Frames(40);
    Save("failed.png");
    Press("CanvasGlobal/MenuFailed/Image/Play");
    Frames(40);
    Save("menuplay.png");

    Press("CanvasGlobal/MenuPlay/Image/Play");
    ASSERT_TRUE(WaitFor(GameState::Playing));
    LevelManager::Score = 99999;
    LevelManager::THIS->gameStatus(GameState::Win);
    Frames(240);  // the stars and the score (500 a frame) have landed
    Save("complete_menu.png");
}

}  // namespace
