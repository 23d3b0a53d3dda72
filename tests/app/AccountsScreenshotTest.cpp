// The start screen signed out, with its account panel open, and signed in, in a real window
// against the real service; saved as PNGs in the build tree (tests/app/screenshots).
#include "../support/Screenshots.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class AccountsScreenshotTest : public pwtest::ServerFixture {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        ServerFixture::SetUp();
        gameDir = dataDir + "-game";
        std::filesystem::remove_all(gameDir);
        GameOptions options;
        options.engine.headless = true;
        options.engine.seed = 11;
        options.engine.dataDir = gameDir;
        options.serverAddress = "https://127.0.0.1:" + std::to_string(port);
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
    pw::Engine& engine() { return game->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (engine().http().Running() > 0 && std::chrono::steady_clock::now() < end) engine().RunFrame(1.0 / 60.0);
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::Button>()->Click();
        Frames(1);
    }
    void Type(const std::string& path, const std::string& text) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::InputField>()->SetText(text);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
    std::string gameDir;
    std::unique_ptr<GameApp> game;
};

TEST_F(AccountsScreenshotTest, TheStartScreenSignedOutWithItsPanelAndSignedIn) {
    NewPlayer("ann@example.com");
    engine().LoadScene("main");
    Frames(60);
    Save("start-signed-out.png");
    Press("Canvas/Login");
    Frames(60);
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", "not it");
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(5);
    Save("sign-in-failed.png");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(90);
    Save("start-signed-in.png");
    engine().LoadScene("main");
    Frames(1);
    Press("Canvas/Logout");
    Frames(2);
    Press("Canvas/Login");
    Frames(60);
    Press("Canvas/AllGroup/LoginGroup/Register");
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/MailGroup/Email", "ann@example");
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/PassA", "abc");
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/PassB", "abd");
    Press("Canvas/AllGroup/RegisterGroup/RegGroup/Send");
    Frames(5);
    Save("register-warnings.png");
}

}  // namespace

TEST_F(AccountsScreenshotTest, TheLevelScreenShowsTheHeartsTheServiceLeft) {
    NewPlayer("ann@example.com", {{"hearts", 3}});
    engine().LoadScene("main");
    Frames(60);
    Press("Canvas/Login");
    Frames(60);
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(90);
    Press("Canvas/PlayOnline");
    Frames(120);
    Save("level-signed-in.png");
}
