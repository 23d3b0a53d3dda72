// The start screen's candy boxes in a real window against the real service: the inventory with
// its counts, a box opening with its reward on the way to the tool, and the tool panel Play
// offers, also after the service refused the tool, and the inventory with no box left; saved as PNGs in the build tree
// (tests/app/screenshots).
#include "../support/Screenshots.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "online/WebApi.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class ItemsScreenshotTest : public pwtest::ServerFixture {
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
        // The terms were agreed to on an earlier start.
        engine().settings().SetString(online::Keys::Term, "term");
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(gameDir);
        if (app) ServerFixture::TearDown();
    }
    pw::Engine& engine() { return game->engine(); }
    // Frames of game time, then more until no transfer is in flight.
    void Frames(int n, bool untilQuiet = true) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (untilQuiet && engine().http().Running() > 0 && std::chrono::steady_clock::now() < end)
            engine().RunFrame(1.0 / 60.0);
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
    std::string gameDir;
    std::unique_ptr<GameApp> game;
};

TEST_F(ItemsScreenshotTest, TheInventoryWithItsCountsABoxOpeningAndTheToolOffer) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 4}, {"boxes", 3}, {"ScoreX2", 1}, {"ScoreX3", 2}});
    ASSERT_EQ(PostJson("/__test/next", {{"box_code", "ScoreX2"}}).status, 200);
    engine().LoadScene("main");
    Frames(60);
    Press("Canvas/Login");
    Frames(60);
    // Sign in shows the terms first; agreed to, they leave the sign-in form.
    if (pw::GameObject* terms = engine().world().FindByName("TermOfService"))
        if (pw::GameObject* agree = terms->Find("Agree")) {
            agree->GetComponent<pw::Button>()->Click();
            Frames(30);
        }
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(90);
    pw::test::SaveShot(engine(), "start-with-bag.png");
    Press("Canvas/Bag");
    Frames(40);
    pw::test::SaveShot(engine(), "inventory.png");
    Press("CanvasGlobal/Inventory/Open");
    // The box opens after half a second; the reward is shot halfway to its tool.
    Frames(31);
    Frames(30, false);
    pw::test::SaveShot(engine(), "inventory-opening.png");
    Frames(120);
    // With no box left the button is greyed.
    ASSERT_EQ(PostJson("/__test/counts", {{"user_id", std::stoi(player.id)}, {"boxes", 0}}).status, 200);
    Press("CanvasGlobal/Inventory/Close");
    Frames(40);
    Press("Canvas/Bag");
    Frames(40);
    pw::test::SaveShot(engine(), "inventory-empty.png");
    Press("CanvasGlobal/Inventory/Close");
    Frames(40);
    Press("Canvas/PlayOnline");
    Frames(10);
    pw::test::SaveShot(engine(), "tool-offer.png");
    // A refused tool greys both choices; playing without one is what is left.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/api/puzzlewick/my_extra_tool"}, {"status", 500}}).status, 200);
    Press("CanvasGlobal/ItemsUseed/Image/Score3/Button");
    Frames(10);
    pw::test::SaveShot(engine(), "tool-offer-refused.png");
}

}  // namespace
