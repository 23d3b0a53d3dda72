#pragma once
// The whole game with its window open, against a real puzzlewick-server in the test's own
// process (HTTPS on loopback, trusted through the CA it wrote), on a data folder of the test's
// own: what the screenshot tests of the online screens drive.

#include "Screenshots.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace pwtest {

class ServiceWindowGame : public ServerFixture {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        ServerFixture::SetUp();
        gameDir = dataDir + "-game";
        std::filesystem::remove_all(gameDir);
        GameOptions options;
        options.engine.headless = headless;
        options.engine.seed = 11;
        options.engine.dataDir = gameDir;
        options.serverAddress = Base();
        options.caFile = app->Tls().caCert;
        game = std::make_unique<GameApp>(options);
        std::string why;
        ASSERT_TRUE(game->OpenDevices(why)) << why;
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(gameDir);
        if (app) ServerFixture::TearDown();
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port); }
    pw::Engine& engine() { return game->engine(); }
    // Frames of game time, then (unless a shot is wanted mid-animation) more until no request
    // or picture download is in flight or waiting.
    void Frames(int n, bool untilQuiet = true) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto busy = [this] {
            return engine().http().Running() > 0 || engine().pictures().InFlight() > 0 || engine().pictures().Waiting() > 0;
        };
        while (untilQuiet && busy() && std::chrono::steady_clock::now() < end) engine().RunFrame(1.0 / 60.0);
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        o->GetComponent<pw::Button>()->Click();
        Frames(1);
    }
    void Type(const std::string& path, const std::string& text) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::InputField>()->SetText(text);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
    // The terms of service (at a first start and with every sign-in panel) and the test
    // service's update prompt stand over the screen a shot is about: agreed to and put off.
    void ClosePopups() {
        for (const char* path : {"CanvasGlobal/TermOfService/Agree", "CanvasGlobal/UpdatePrompt/Later"}) {
            pw::GameObject* o = engine().world().FindPath(path);
            if (o && o->activeInHierarchy()) Press(path);
        }
        Frames(30);
    }

    bool headless = true;  // the window's pictures are drawn off screen unless a test asks otherwise
    std::string gameDir;
    std::unique_ptr<GameApp> game;
};

}  // namespace pwtest
