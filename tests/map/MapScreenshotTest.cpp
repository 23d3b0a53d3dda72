#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "../support/Screenshots.h"
#include "../support/TestMouse.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "map/MapLevel.h"
#include "map/WaypointsMover.h"
#include "platform/Widgets.h"

namespace {

// The level map in a real window, saved as PNGs beside the other screenshots for a person
// to look at: a player part-way through, the top of the map, and a level picked on it.
struct MapScreenshotTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        GameOptions options;
        options.engine.headless = true;
        options.engine.seed = 5;
        app = std::make_unique<GameApp>(options);
        std::string why;
        ASSERT_TRUE(app->OpenDevices(why)) << why;
        pw::test::KeepOnlyTestMouse();
    }
    pw::Engine& engine() { return app->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
    std::unique_ptr<GameApp> app;
};

TEST_F(MapScreenshotTest, TheMapDrawsWithItsMarkersStarsLocksAndCharacter) {
    const int stars[] = {3, 2, 3, 1, 2};
    for (int level = 1; level <= 5; ++level) engine().settings().SetInt(SaveKeys::StarsCount(level), stars[level - 1]);
    app->StartLevel(5);
    ASSERT_TRUE(engine().AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 30));
    // Back from level 5 with level 6 to offer: the character sets off along the road.
    LevelManager::THIS->gameLevle = 6;
    LevelManager::THIS->gameStatus(GameState::Map);
    Frames(14);
    ASSERT_NE(LevelsMap::_instance, nullptr);
    EXPECT_TRUE(LevelsMap::_instance->WaypointsMover->IsRunning());
    Save("map_walk.png");
    Frames(60);
    EXPECT_EQ(LevelsMap::_instance->CharacterLevel->Number, 6);
    Save("map.png");

    LevelsMap& map = *LevelsMap::_instance;
    map.mapCamera->SetPosition({0, 1000});
    Frames(5);
    Save("map_top.png");

    map.SetCameraToCharacter();
    Frames(2);
    const pw::Vec2 at = engine().WorldToScreen(map.GetLevel(4)->gameObject()->Position());
    engine().input().Press(at);
    Frames(1);
    engine().input().Release(at);
    Frames(40);
    EXPECT_TRUE(engine().world().FindPath("CanvasGlobal/MenuPlay")->activeInHierarchy());
    Save("map_menuplay.png");
}

// The desktop's own input reaches the map: SDL's wheel and mouse events, as the window gets them.
TEST_F(MapScreenshotTest, TheWheelAndAMouseDragScrollTheMapInAWindow) {
    app->StartLevel(1);
    ASSERT_TRUE(engine().AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 30));
    LevelManager::THIS->gameStatus(GameState::Map);
    Frames(2);
    const float start = engine().world().camera().position.y;

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.which = pw::test::kTestMouse;
    wheel.wheel.y = 3;
    wheel.wheel.preciseY = 3;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    Frames(1);
    const float wheeled = engine().world().camera().position.y;
    EXPECT_NEAR(wheeled, start + 3 * LevelsMap::_instance->mapCamera->wheelStep, 1e-3);

    // A drag downward pulls the map down: the view climbs it.
    auto mouse = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = pw::test::kTestMouse;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = pw::test::kTestMouse;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 200, 300);
    Frames(1);
    for (int y = 320; y <= 500; y += 20) {
        mouse(SDL_MOUSEMOTION, 200, y);
        Frames(1);
    }
    mouse(SDL_MOUSEBUTTONUP, 200, 500);
    Frames(1);
    EXPECT_GT(engine().world().camera().position.y, wheeled + 1);
    EXPECT_FALSE(engine().world().FindPath("CanvasGlobal/MenuPlay")->activeInHierarchy()) << "a drag is no tap";
}

}  // namespace
