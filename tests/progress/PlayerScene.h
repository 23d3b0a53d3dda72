#pragma once
// The "game" scene with its player record, on an in-memory store or a real settings folder,
// with the wall clock fixed so a test can play a player who leaves and comes back.

#include <memory>
#include <string>

#include "GameScene.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "progress/LIFESAddCounter.h"

struct PlayerScene {
    std::unique_ptr<GameScene> game;

    // Opens the store (and fixes the clock at `now`); `before` may write to it before the
    // scene starts, as an earlier run would have.
    template <class Before>
    PlayerScene(const std::string& folder, double now, Before before) {
        pw::EngineOptions options;
        options.dataDir = folder;
        game = std::make_unique<GameScene>(options);
        engine().clock().wall.Set(now);
        before(engine().settings());
        game->StartLevel(1);
    }
    PlayerScene(const std::string& folder, double now) : PlayerScene(folder, now, [](pw::StoredSettings&) {}) {}

    pw::Engine& engine() { return game->engine(); }
    InitScript& init() { return *InitScript::Instance; }
    void SetNow(double now) { engine().clock().wall.Set(now); }

    // A life clock label on the game canvas.
    LIFESAddCounter* AddCounter(const std::string& name = "LifeClock") {
        pw::GameObject* o = engine().world().CreateObject(name, engine().world().FindPath("Canvas"));
        o->AddComponent<pw::Text>();
        return o->AddComponent<LIFESAddCounter>();
    }
    static std::string Label(LIFESAddCounter* counter) { return counter->gameObject()->GetComponent<pw::Text>()->text; }
};
