// The service's content in a real window against the real service: the start screen with the
// service's background, the update prompt, the terms of service and an advertisement; saved as
// PNGs in the build tree (tests/app/screenshots).
#include "../support/Screenshots.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "online/AdvertControl.h"
#include "online/WebApi.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using pwtest::json;

class ContentScreenshotTest : public pwtest::ServerFixture {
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
    // Frames, then more until every transfer (requests and pictures) is over.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((engine().http().Running() > 0 || engine().pictures().InFlight() > 0 || engine().pictures().Waiting() > 0) &&
               std::chrono::steady_clock::now() < end)
            engine().RunFrame(1.0 / 60.0);
        for (int i = 0; i < 3; ++i) engine().RunFrame(1.0 / 60.0);
    }
    void ServeVersion(const std::string& version) {
        ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::Version}, {"status", 200}, {"times", 5},
                                             {"body", json{{"Status", true}, {"data", {{"id", 1}, {"version", version}}}}.dump()}})
                      .status,
                  200);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
    std::string gameDir;
    std::unique_ptr<GameApp> game;
};

TEST_F(ContentScreenshotTest, TheStartScreenWithTheServicesBackgroundThenTheTermsAndTheUpdatePrompt) {
    // A player who agreed to the terms, on the newest version: the service's background alone.
    engine().settings().SetString(online::Keys::Term, "term");
    ServeVersion("0.1.0");
    engine().LoadScene("main");
    Frames(60);
    Save("start-server-background.png");

    // A first start on an old version: the terms over the update prompt.
    engine().settings().DeleteKey(online::Keys::Term);
    ServeVersion("1.3.0");
    engine().LoadScene("main");
    Frames(60);
    Save("terms-of-service.png");
    engine().world().FindPath("CanvasGlobal/TermOfService/Agree")->GetComponent<pw::Button>()->Click();
    Frames(20);
    ASSERT_TRUE(engine().world().FindPath("CanvasGlobal/UpdatePrompt")->activeSelf());
    Save("version-prompt.png");
}

TEST_F(ContentScreenshotTest, AnAdvertisementWithAStillAndAnAnimatedPicture) {
    engine().settings().SetString(online::Keys::Term, "term");
    ServeVersion("0.1.0");
    engine().LoadScene("main");
    Frames(30);
    pw::GameObject* canvas = engine().world().FindPath("CanvasGlobal");
    // The picture takes a moment: the pop-up waits with its loading indicator.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/static/ad.png"}, {"delay_ms", 1500}}).status, 200);
    auto* still = online::AdvertControl::Create(engine().world(), "Prefabs/Panels/PopupAdd", canvas, Base() + "/static/promo.html",
                                                Base() + "/static/ad.png");
    ASSERT_TRUE(still);
    for (int i = 0; i < 10; ++i) engine().RunFrame(1.0 / 60.0);
    ASSERT_FALSE(still->Shown());
    Save("advert-loading.png");
    Frames(30);
    ASSERT_TRUE(still->Shown());
    Save("advert-still.png");
    still->CloseAdd();
    auto* animated = online::AdvertControl::Create(engine().world(), "Prefabs/Panels/PopupAdd", canvas,
                                                   Base() + "/static/promo.html", Base() + "/static/ad.gif");
    ASSERT_TRUE(animated);
    Frames(40);
    ASSERT_TRUE(animated->Shown());
    Save("advert-gif.png");
}

}  // namespace
