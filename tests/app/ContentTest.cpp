// The service's content on the start and level screens: the version prompt, the background,
// the solid-block pictures, the advertisement pop-up and the terms of service, against the
// real service over HTTPS on loopback with the real settings.
#include "app/ScriptRunner.h"

#include "../server/ServerFixture.h"
#include "online/AdvertControl.h"
#include "online/CheckVersion.h"
#include "online/ContentComponents.h"
#include "online/SoidBlockControl.h"
#include "online/WebApi.h"
#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Picture.h"
#include "platform/Sprite.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"
#include "server/Pictures.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using pwtest::json;
using pwtest::Base64;

// A small PNG whose header claims `w` x `h`: refused before any pixel is decoded.
std::string PngClaiming(uint32_t w, uint32_t h) {
    // Sixteen bytes are 2 x 2 pixels of four bytes each.
    std::string bytes = pwserver::EncodePng(2, 2, std::string(16, '\x7f'));
    // A PNG begins with 8 bytes of signature, then 4 of chunk length and 4 of chunk type, so the
    // width starts at byte 16 and the height at byte 20. Both are stored highest byte first: 6000
    // is 0x1770 and becomes 00 00 17 70.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i) & 0xff);
        bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i) & 0xff);
    }
    return bytes;
}

// The log is the process's: a test counts a line's mentions before and after.
size_t Mentions(const std::string& words) {
    // Reads the recent end of the log, not all of it.
    const std::string recent = pw::Log::Recent(400);
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping matches count too.
    for (size_t at = recent.find(words); at != std::string::npos; at = recent.find(words, at + 1)) ++n;
    return n;
}

// Compares two counts of the same words, one from the moment it was made and one from now. It must
// therefore be created before the step whose log line is wanted. If a line stood there twice from
// earlier cases, Says is true once a third appears.
struct LogWatch {
    // The text is kept rather than a count, because the words to look for are not known until Says
    // is called.
    std::string recentBefore = pw::Log::Recent(400);
    // Whether a line holding `words` was written since the watch began.
    bool Says(const std::string& words) const {
        size_t before = 0;
        for (size_t at = recentBefore.find(words); at != std::string::npos; at = recentBefore.find(words, at + 1)) ++before;
        return Mentions(words) > before;
    }
};

// Serves two kinds of test. Engine gives a bare engine on which a test builds single components by
// hand; OpenGame and Run play the whole game by script. Both end in Quiet, which waits for
// requests and pictures, so expectations made afterwards see the content in place or finally
// refused.
class ContentTest : public pwtest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The component types have to be known before a scene or prefab that names them is loaded.
        online::RegisterContentComponents();
        gameDir = dataDir + "-game";
        std::filesystem::remove_all(gameDir);
    }
    void TearDown() override {
        // Both engines end while the server and the data folder are still there.
        runner.reset();
        engine.reset();
        std::filesystem::remove_all(gameDir);
        // The recorder is static and outlives the test, while the function given to it refers to a
        // vector local to the test body. It must not stay for the next test.
        pw::SystemServices::SetURLRecorder({});
        ServerFixture::TearDown();
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port); }
    // A failure here returns from this helper only; the test itself goes on.
    void Fault(const json& fault) { ASSERT_EQ(PostJson("/__test/fault", fault).status, 200); }
    // JSON text cannot carry raw picture bytes, so they travel as Base64 and the service turns
    // them back.
    void ServeBytes(const std::string& path, const std::string& bytes, const std::string& type = "image/png") {
        Fault({{"path", path}, {"status", 200}, {"body_base64", Base64(bytes)}, {"content_type", type}});
    }

    // A bare engine on the service, for one component at a time.
    pw::Engine& Engine() {
        // Replaces the engine of the previous call, so objects and references taken from that one
        // are no longer valid. The address and the certificate are set before a component can send
        // anything.
        engine = std::make_unique<pw::Engine>(pw::EngineOptions{});
        engine->SetServerAddress(Base());
        engine->SetCaFile(app->Tls().caCert);
        return *engine;
    }
    // Frames until `done` or 20 s of real time: the service answers in real time.
    static bool Until(pw::Engine& e, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) e.RunFrame();
        // Asks once more after the loop, so a wait that ran out of time reports the real state.
        return done();
    }
    // Frames until nothing of the network is left to do.
    static void Quiet(pw::Engine& e) {
        // Components start their requests in their first frame.
        e.RunFrame();
        // Without these frames nothing would have been requested yet, the counters below would all
        // be zero and the wait would end at once.
        e.RunFrame();
        // A finished request can lead to a picture download, and a picture may wait before it is
        // in flight, so all three counts must be zero in the same frame. The result is not used:
        // after a timeout, the expectations of the test fail instead.
        Until(e, [&] { return e.http().Running() == 0 && e.pictures().InFlight() == 0 && e.pictures().Waiting() == 0; });
        // A little more game time for the components to act on what has arrived.
        e.Advance(0.1);
    }

    // The game through the script runner, on its own data folder.
    void OpenGame() {
        // The earlier game lets go of the folder before the next one opens it. The folder itself
        // stays, so settings carry over to the new start.
        runner.reset();
        GameOptions options;
        options.engine.dataDir = gameDir;
        options.serverAddress = Base();
        options.caFile = app->Tls().caCert;
        runner = std::make_unique<ScriptRunner>(out, err, options);
    }
    void Run(const std::string& script) {
        std::istringstream in(script);
        ASSERT_EQ(runner->Run(in, "test"), 0) << err.str();
        // Waits for pictures as well as requests, since the content tests look at what is shown.
        Quiet(runner->app()->engine());
    }
    json Content() { return runner->Dump()["online"]["content"]; }

    std::string gameDir;
    std::ostringstream out, err;
    std::unique_ptr<ScriptRunner> runner;
    std::unique_ptr<pw::Engine> engine;
};

// Every case gets its own engine and a hand-made label, prompt and checker. The service's version
// comes from a planted reply.
TEST_F(ContentTest, TheUpdatePromptShowsOnlyForANewerVersionComparedPartByPart) {
    struct Case {
        const char* installed;
        const char* server;
        bool prompt;
        const char* logged;  // a line the log must hold, or null
    } cases[] = {
        {"1.0.8", "1.3.0", true, nullptr},
        {"1.2.10", "1.3.0", true, nullptr},  // joined digits would say 1210 > 130
        {"1.3.0", "1.3.0", false, nullptr},
        {"1.3.0", "1.2.10", false, nullptr},
        {"1.0.7", "1.0.10", true, nullptr},
        {"1.3", "1.3.0", false, "installed version \"1.3\" is not three whole numbers"},
        {"1.0.8", "1.3.x", false, "service's version \"1.3.x\" is not three whole numbers"},
        {"1.0.8", "4294967296.0.0", false, "is not three whole numbers"},
        {"1.0.8", "-1.3.0", false, "is not three whole numbers"},
    };
    // Beyond plain comparisons the table covers text that is no version. 4294967296 is 2 to the
    // power 32, one more than a 32-bit unsigned number holds; it has to be refused, not wrapped
    // round to 0. A refused version on either side means no prompt.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " against " + c.server);
        Fault({{"path", online::Paths::Version}, {"status", 200},
               {"body", json{{"Status", true}, {"data", {{"id", 1}, {"version", c.server}}}}.dump()}});
        pw::Engine& e = Engine();
        pw::GameObject* label = e.world().CreateObject("Version");
        label->AddComponent<pw::Text>();
        pw::GameObject* popup = e.world().CreateObject("Prompt");
        pw::GameObject* holder = e.world().CreateObject("CheckVersion");
        auto* check = holder->AddComponent<online::CheckVersion>();
        // The fields are filled before the first frame, in which the component starts its request.
        check->installedVersion = c.installed;
        check->versionText = pw::ObjectRef(label);
        check->popup = pw::ObjectRef(popup);
        const LogWatch logged;
        Quiet(e);
        // The label shows the installed version as it stands, even when it cannot be compared:
        // "1.3" gives "V.1.3".
        EXPECT_EQ(label->GetComponent<pw::Text>()->text, std::string("V.") + c.installed);
        EXPECT_EQ(check->Prompted(), c.prompt);
        EXPECT_EQ(popup->activeSelf(), c.prompt);
        if (c.logged) {
            EXPECT_TRUE(logged.Says(c.logged));
        }
    }
}

// Two of the replies offer 9.9.9 against an installed 1.0.0, which would prompt if it were
// believed. One is spoiled by its status 500, the other by a word where Status needs a flag. The
// third is JSON cut off in the middle.
TEST_F(ContentTest, AFailedVersionRequestShowsNoPrompt) {
    for (const json& fault : {json{{"path", online::Paths::Version}, {"status", 500}, {"body", R"({"data":{"version":"9.9.9"}})"}},
                              json{{"path", online::Paths::Version}, {"status", 200}, {"body", "{\"data\": {\"vers"}},
                              json{{"path", online::Paths::Version}, {"status", 200}, {"body", R"({"Status":"yes","data":{"version":"9.9.9"}})"}}}) {
        SCOPED_TRACE(fault.dump());
        Fault(fault);
        pw::Engine& e = Engine();
        pw::GameObject* popup = e.world().CreateObject("Prompt");
        auto* check = e.world().CreateObject("CheckVersion")->AddComponent<online::CheckVersion>();
        check->installedVersion = "1.0.0";
        check->popup = pw::ObjectRef(popup);
        Quiet(e);
        EXPECT_FALSE(check->Prompted());
        EXPECT_FALSE(popup->activeSelf());
    }
}

TEST_F(ContentTest, TheStartScreenShowsTheVersionLabelAndTheServicesBackground) {
    OpenGame();
    Run("scene main\n");
    json content = Content();
    EXPECT_EQ(content["version"]["label"], "V." + pw::SystemServices::Version());
    EXPECT_TRUE(content["background"]["fromService"]) << content;
    EXPECT_EQ(content["background"]["picture"], "service");
    // The service's picture covers the whole view, whatever its own size.
    pw::Engine& e = runner->app()->engine();
    pw::GameObject* bg = e.world().FindPath("Background");
    ASSERT_TRUE(bg);
    const pw::PicturePtr picture = pw::PictureNames::Find(bg->GetComponent<pw::SpriteRenderer>()->picture);
    ASSERT_TRUE(picture);
    // The orthographic size is half the height of the view.
    const float viewH = 2 * e.world().camera().orthographicSize;
    // Sprites are drawn at 100 pixels a unit, so a picture 1000 pixels high at scale 1 covers 10
    // units. Covering the view may overshoot on one side, hence "at least" and not "equal"; the
    // small margin takes up float rounding.
    EXPECT_GE(picture->height / 100.0f * bg->localScale.y, viewH - 1e-3f);
    // The width of the view is its height times the aspect ratio of the screen.
    EXPECT_GE(picture->width / 100.0f * bg->localScale.x, viewH * e.ScreenSize().x / e.ScreenSize().y - 1e-3f);
}

TEST_F(ContentTest, ABackgroundThatCannotBeUsedLeavesTheScenesOwn) {
    struct Case {
        const char* what;
        json fault;
        const char* logged;
    } cases[] = {
        {"over 4096 x 4096", {{"path", "/static/background.png"}, {"status", 200}, {"body_base64", Base64(PngClaiming(6000, 6000))}},
         "over 4096 x 4096"},
        {"no picture", {{"path", "/static/background.png"}, {"status", 200}, {"body", "<html>offline</html>"}}, "no PNG, JPEG or GIF"},
        {"address not absolute", {{"path", online::Paths::Background}, {"status", 200}, {"body", R"({"data":"/static/background.png"})"}},
         "not an absolute http(s) address"},
        {"file address", {{"path", online::Paths::Background}, {"status", 200}, {"body", R"({"data":"file:///etc/passwd"})"}},
         "not an absolute http(s) address"},
        {"500", {{"path", online::Paths::Background}, {"status", 500}, {"body", R"({"data":"x"})"}}, "background failed"},
    };
    // One game serves all the cases. Loading "main" again asks for the background anew, so each
    // planted reply meets a fresh request.
    OpenGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fault(c.fault);
        // Begun inside the loop, because two cases expect the same words and the first one's line
        // must not satisfy the second.
        const LogWatch logged;
        Run("scene main\n");
        json content = Content();
        EXPECT_FALSE(content["background"]["fromService"]);
        // The name of the picture the scene itself comes with.
        EXPECT_EQ(content["background"]["picture"], "background");
        EXPECT_TRUE(logged.Says(c.logged));
    }
}

// A piece takes its picture when it is made. The slow reply leaves room to make one piece before
// the service's picture is there and one after.
TEST_F(ContentTest, APieceMadeBeforeTheServicesPicturesKeepsTheScenePictureOneMadeAfterShowsThem) {
    pw::Engine& e = Engine();
    // Without the delay the picture might arrive before the first piece has had its frame.
    Fault({{"path", "/static/solid_block.png"}, {"delay_ms", 400}});
    auto* sb = e.world().CreateObject("SoidBlockControl")->AddComponent<online::SoidBlockControl>();
    // The component makes itself reachable through the static pointer as soon as it is added,
    // before any frame has run.
    ASSERT_EQ(online::SoidBlockControl::sb, sb);
    pw::GameObject* before = e.world().Instantiate("Prefabs/SolidBlock");
    ASSERT_TRUE(before);
    e.RunFrame();
    EXPECT_EQ(before->Find("Sprite")->GetComponent<pw::SpriteRenderer>()->picture, "solid_box");
    Quiet(e);
    // keep holds the downloaded picture. It must be set in both fields, as its name is read
    // through it below.
    ASSERT_TRUE(sb->solidBlockSpr.keep);
    ASSERT_TRUE(sb->productPre.keep);
    pw::GameObject* after = e.world().Instantiate("Prefabs/SolidBlock");
    e.RunFrame();
    // The older piece is looked at again after the download: the arrival must not repaint it.
    EXPECT_EQ(before->Find("Sprite")->GetComponent<pw::SpriteRenderer>()->picture, "solid_box");
    EXPECT_EQ(after->Find("Sprite")->GetComponent<pw::SpriteRenderer>()->picture, sb->solidBlockSpr.keep->Name());
    EXPECT_NE(sb->productPre.picture, sb->solidBlockSpr.picture);  // two pictures, each in its own field
    // The sprite is the whole picture at 100 pixels a unit: its size is the picture's.
    EXPECT_GT(sb->solidBlockSpr.keep->width, 0);
}

// Each of the three pictures is refused for a different reason, and each reason has its own line
// in the log.
TEST_F(ContentTest, SolidBlockPicturesOverABoundOrNoPictureAtAllAreRefusedAndTheSceneOnesStay) {
    std::string overBytes = pwserver::EncodePng(2, 2, std::string(16, '\x7f'));
    // The PNG itself is good, so only its length can be the reason to refuse it: zeros are
    // appended up to 8 MiB and 16 bytes, 8388624 in all.
    overBytes.resize((size_t{8} << 20) + 16, '\0');
    ServeBytes("/static/solid_block.png", overBytes);
    // One pixel over the limit in width and well under it in height, so a single side is enough to
    // be refused.
    ServeBytes("/static/product.png", PngClaiming(4097, 64));
    // Begins with a GIF signature and is served as image/gif, but holds no picture. Neither the
    // first bytes nor the declared type may be enough.
    Fault({{"path", "/static/product_icon.png"}, {"status", 200}, {"body", "GIF88a not really"}, {"content_type", "image/gif"}});
    pw::Engine& e = Engine();
    pw::GameObject* icon = e.world().CreateObject("Icon");
    // Given a known picture first, so that "unchanged" can be told from "never set".
    icon->AddComponent<pw::Image>()->picture = "solid_box";
    auto* sb = e.world().CreateObject("SoidBlockControl")->AddComponent<online::SoidBlockControl>();
    sb->productIcon = pw::ObjectRef(icon);
    const LogWatch logged;
    Quiet(e);
    EXPECT_EQ(sb->solidBlockSpr.picture, "solid_box");
    EXPECT_EQ(sb->productPre.picture, "solid_box");
    EXPECT_EQ(icon->GetComponent<pw::Image>()->picture, "solid_box");
    EXPECT_TRUE(logged.Says("solid-block picture"));
    EXPECT_TRUE(logged.Says("over 4096 x 4096"));
    EXPECT_TRUE(logged.Says("no PNG, JPEG or GIF"));
}

// Adds a way to open the pop-up on a bare engine, without a scene or a sign-in.
class AdvertTest : public ContentTest {
protected:
    online::AdvertControl* Open(pw::Engine& e, const std::string& link, const std::string& image) {
        // The pop-up needs a parent to hang from, and a bare engine has no canvas of its own.
        pw::GameObject* canvas = e.world().CreateObject("CanvasGlobal");
        return online::AdvertControl::Create(e.world(), "Prefabs/Panels/PopupAdd", canvas, link, image);
    }
};

TEST_F(AdvertTest, AStillPictureShowsAndTheLoadingIndicatorGoes) {
    pw::Engine& e = Engine();
    online::AdvertControl* ad = Open(e, "https://example.com/promo", Base() + "/static/ad.png");
    ASSERT_TRUE(ad);
    // Looked at before any frame runs: the indicator shows and the image is off until the picture
    // is there.
    EXPECT_TRUE(ad->loading.get()->activeSelf());
    EXPECT_FALSE(ad->popupAdd.get()->GetComponent<pw::Image>()->enabled);
    Quiet(e);
    EXPECT_TRUE(ad->Shown());
    EXPECT_FALSE(ad->loading.get()->activeSelf());
    const pw::Image* image = ad->popupAdd.get()->GetComponent<pw::Image>();
    EXPECT_TRUE(image->enabled);
    const pw::PicturePtr picture = pw::PictureNames::Find(image->picture);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->Animated());
    // It keeps its shape inside the template's rectangle.
    const pw::Vec2 box = ad->popupAdd.get()->rect.size;
    // The box must have the width to height ratio of the picture, within 0.01, which a picture
    // stretched to the template's rectangle would miss unless the shapes agreed.
    EXPECT_NEAR(box.x / box.y, static_cast<float>(picture->width) / static_cast<float>(picture->height), 0.01f);
}

TEST_F(AdvertTest, AGifAdvertisementAnimates) {
    pw::Engine& e = Engine();
    online::AdvertControl* ad = Open(e, "https://example.com/promo", Base() + "/static/ad.gif");
    ASSERT_TRUE(ad);
    Quiet(e);
    ASSERT_TRUE(ad->Shown());
    auto* player = ad->gifImage.get()->GetComponent<pw::AnimatedImage>();
    ASSERT_TRUE(player && player->picture());
    ASSERT_TRUE(player->picture()->Animated());
    std::set<size_t> seen;
    std::set<std::string> names;
    // Runs enough frames for the animation to move on, noting the frame number and the picture
    // name that go together each time.
    for (int i = 0; i < 120; ++i) {
        e.RunFrame();
        seen.insert(player->frame());
        names.insert(ad->gifImage.get()->GetComponent<pw::Image>()->picture);
    }
    // More than one frame number must turn up, or the picture stood still.
    EXPECT_GT(seen.size(), 1u);
    // Equal counts mean that the name changed along with the frame. A player that advanced while
    // the image kept its name would give more numbers than names.
    EXPECT_EQ(names.size(), seen.size());  // each frame is shown by its own name
}

TEST_F(AdvertTest, TheLinkOpensOnlyWhenItIsAWebAddressAndCloseRemovesThePopup) {
    std::vector<std::string> opened;
    // Addresses land in the vector, where they can be counted.
    pw::SystemServices::SetURLRecorder([&](const std::string& url) { opened.push_back(url); });
    pw::Engine& e = Engine();
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {{"https://example.com/promo?a=1", true}, {"http://example.com/", true}, {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false}, {"https://", false}, {"https://example.com/a b", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        // No image address is given: the link must work or be refused whether or not a picture has
        // come.
        online::AdvertControl* ad = Open(e, c.link, "");
        ASSERT_TRUE(ad);
        ad->popupAdd.get()->GetComponent<pw::Button>()->Click();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0], c.link);
        }
        pw::GameObject* popup = ad->gameObject();
        // A reference that gives null once its object is destroyed. A plain pointer could not be
        // asked that after the close.
        pw::ObjectRef held(popup);
        ad->closeBtn.get()->GetComponent<pw::Button>()->Click();
        // The removal is checked after one frame, not straight after the click.
        e.RunFrame();
        EXPECT_FALSE(held.get());
    }
}

// The whole path in the real game: the form, the reply with its advertisement, the pop-up and the
// animated picture.
TEST_F(AdvertTest, ASignInWhoseReplyOffersAnAdvertisementOpensIt) {
    NewPlayer("ann@example.com");
    // Planted before the sign-in, since the hook shapes a reply still to come.
    ASSERT_EQ(PostJson("/__test/next", {{"ad", {{"image", Base() + "/static/ad.gif"}, {"link", Base() + "/static/promo.html"}}}}).status,
              200);
    OpenGame();
    Run("scene main\npress Canvas/Login\nwait 0.6\ntype Canvas/AllGroup/LoginGroup/Username ann@example.com\n"
        "type Canvas/AllGroup/LoginGroup/Password " + std::string(kPassword) + "\npress Canvas/AllGroup/LoginGroup/Send\n");
    Run("wait 1\n");
    json advert = Content()["advert"];
    // Stops here when no pop-up opened, because the fields below exist only in an object.
    ASSERT_TRUE(advert.is_object()) << Content();
    EXPECT_TRUE(advert["shown"]);
    EXPECT_TRUE(advert["animated"]);
    EXPECT_EQ(advert["link"], Base() + "/static/promo.html");
}

// Covers two starts on one folder. The first shows the terms and stores the agreement; the second
// shows none until the sign-in panel is opened.
TEST_F(ContentTest, TheTermsShowAtTheFirstStartUntilClosedAndWhenTheSignInPanelOpens) {
    OpenGame();
    Run("scene main\n");
    json content = Content();
    // A count of the terms panels, so a second copy on top of the first would fail too.
    EXPECT_EQ(content["terms"], 1);
    EXPECT_FALSE(content["termStored"]);
    pw::GameObject* terms = runner->app()->engine().world().FindPath("CanvasGlobal/TermOfService");
    ASSERT_TRUE(terms);
    EXPECT_FLOAT_EQ(terms->localScale.x, 0.95f);
    Run("press CanvasGlobal/TermOfService/Agree\n");
    content = Content();
    EXPECT_EQ(content["terms"], 0);
    EXPECT_TRUE(content["termStored"]);
    EXPECT_EQ(runner->app()->engine().settings().GetString(online::Keys::Term), "term");

    // The next start remembers it; the sign-in panel shows the terms again.
    OpenGame();
    Run("scene main\n");
    EXPECT_EQ(Content()["terms"], 0);
    // The stored agreement keeps the terms from the start screen, not from the sign-in panel.
    Run("press Canvas/Login\n");
    EXPECT_EQ(Content()["terms"], 1);
}

// The same button is pressed twice in one run. Nothing is stored at first, so the service's page
// opens; after the setting is written, the stored address wins without a new start.
TEST_F(ContentTest, ThePrivacyButtonOpensTheStoredAddressElseTheServicesPage) {
    std::vector<std::string> opened;
    pw::SystemServices::SetURLRecorder([&](const std::string& url) { opened.push_back(url); });
    OpenGame();
    Run("scene main\npress CanvasGlobal/TermOfService/Privacy\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Base() + "/static/privacy.html");
    runner->app()->engine().settings().SetString("PrivacyPolicyAddress", "https://example.com/privacy");
    Run("press CanvasGlobal/TermOfService/Privacy\n");
    // The recorder is not cleared in between, so the second address is the second entry.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "https://example.com/privacy");
}

}  // namespace
