#pragma once
// The real "game" scene, headless, on a small level the test chooses, with the few moves a
// menu test makes: press a button by its path, release the back key, wait for a state.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"

namespace menus {

// A board big enough to always offer a move, so play never turns into a reshuffle under
// the menus. `mode` and the collect lines give the level's goal kind.
inline std::string Level(const char* limit, const char* mode = "0", const char* collect = "0/0", const char* items = "0/0") {
    std::string text = std::string("MODE ") + mode + "\nSIZE 7/7\nLIMIT " + limit + "\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT " +
                       collect + "\nCOLLECT ITEMS " + items + "\n";
    for (int r = 0; r < 7; ++r) text += "11 11 11 11 11 11 11\n";
    return text;
}
inline const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

struct MenuScene : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    pw::NullAudioDevice& speaker() { return static_cast<pw::NullAudioDevice&>(engine().audio()); }

    // The level and the one after it play the small board above, so a win has a next level;
    // a level without a next one is the last there is.
    void Start(int number = 1, bool withNext = true) {
        StartOn(number, Level("0/20"), kGoals, withNext);
    }
    void StartOn(int number, const std::string& text, const std::string& goals, bool withNext = true) {
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        for (int n = number; n <= number + (withNext ? 1 : 0); ++n) {
            engine().resources().Override("Levels/" + std::to_string(n), text);
            engine().resources().Override("Targets/Level" + std::to_string(n), goals);
        }
        app->StartLevel(number);
        ASSERT_TRUE(WaitFor(GameState::Playing));
    }
    bool WaitFor(GameState state, double seconds = 10) {
        return engine().AdvanceUntil([state] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == state; },
                                     seconds);
    }
    pw::GameObject* Panel(const std::string& name) { return engine().world().FindPath("CanvasGlobal/" + name); }
    bool Shown(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        return o && o->activeInHierarchy();
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        o->GetComponent<pw::Button>()->Click();
        engine().RunFrame();
    }
    void Back() {
        engine().input().ReleaseKey(pw::Key::Back);
        engine().RunFrame();
    }
    // Wins the level on the spot with `score` points and lets the menu finish opening.
    void Win(int score) {
        LevelManager::Score = score;
        level().gameStatus(GameState::Win);
        engine().Advance(0.45);
    }
    std::string Text(const std::string& path) {
        return engine().world().FindPath(path)->GetComponent<pw::Text>()->text;
    }
    std::string Picture(const std::string& path) {
        return engine().world().FindPath(path)->GetComponent<pw::Image>()->picture;
    }
};

}  // namespace menus
