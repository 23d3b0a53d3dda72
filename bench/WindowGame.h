#pragma once
// Level 1 in a real window with the named renderer, playing, for the window benchmarks. Null
// (the benchmark skipped with the reason) without a display, or when the window or the level
// does not come up.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

inline bool LevelPlaying() { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }

inline std::unique_ptr<GameApp> LevelOneInWindow(benchmark::State& state, const char* renderer) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return nullptr;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GameOptions options;
    options.engine.headless = false;
    options.engine.seed = 11;
    options.renderer = renderer;
    auto app = std::make_unique<GameApp>(options);
    std::string why;
    if (!app->OpenDevices(why)) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    app->StartLevel(1);
    app->engine().AdvanceUntil(LevelPlaying, 30);
    if (!LevelPlaying()) {
        state.SkipWithError("level 1 did not start");
        return nullptr;
    }
    return app;
}
