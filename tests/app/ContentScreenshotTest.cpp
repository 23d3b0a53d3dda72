// The service's content in a real window against the real service: the start screen with the
// service's background, the update prompt, the terms of service and an advertisement; saved as
// PNGs in the build tree (tests/app/screenshots).
#include "../support/ServiceWindowGame.h"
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

class ContentScreenshotTest : public pwtest::ServiceWindowGame {
protected:
    // Frames until every transfer (requests and pictures) is over, and a few for what they bring.
    void Frames(int n) {
        ServiceWindowGame::Frames(n);
        for (int i = 0; i < 3; ++i) engine().RunFrame(1.0 / 60.0);
    }
    void ServeVersion(const std::string& version) {
        ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::Version}, {"status", 200}, {"times", 5},
                                             {"body", json{{"Status", true}, {"data", {{"id", 1}, {"version", version}}}}.dump()}})
                      .status,
                  200);
    }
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
