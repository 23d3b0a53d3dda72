/*
 * Plays the start scene as a user would, through button clicks and key releases, and checks the
 * stored settings, the scene objects and the level state that result. Settings a test depends on
 * are written before "main" is loaded, and a frame is run after the load before anything is
 * checked. Googletest builds a new fixture for each test, so every test begins with its own
 * GameScene.
 */
#include <gtest/gtest.h>

#include "GameScene.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"

namespace {

struct UserControlTest : ::testing::Test {
    GameScene app;
    pw::Engine& engine() { return app.engine(); }
    // An inactive button fails here instead of being clicked, since a player could not reach it.
    // The frame after the click lets its effects show before the caller checks them. A failed
    // ASSERT leaves only this helper, so the calling test carries on.
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        o->GetComponent<pw::Button>()->Click();
        engine().RunFrame();
    }
};

TEST_F(UserControlTest, TrialPlayStartsTheStoredLevelAsAGuest) {
    engine().settings().SetString("trial", "trial");  // left over from the last guest
    engine().settings().SetInt(SaveKeys::OpenLevel, 2);
    engine().LoadScene("main");
    engine().RunFrame();
    EXPECT_FALSE(engine().settings().HasKey("trial")) << "the start screen ends guest play";
    EXPECT_EQ(LevelManager::THIS, nullptr);

    Press("Canvas/Trial");
    EXPECT_EQ(engine().settings().GetString("trial"), "trial");
    // THIS is null until a level exists, so the predicate tests it before asking for the status.
    // This must be an ASSERT because the checks below dereference THIS.
    ASSERT_TRUE(engine().AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
    EXPECT_EQ(engine().sceneName(), "game");
    EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
    // A guest has no server hearts to show, but plays on the lives of this device.
    EXPECT_FALSE(engine().world().FindPath("Canvas/Panel/HudBar/ServerHearts")->activeSelf());
    // activeInHierarchy also needs every parent to be active, so this shows that the bar itself is
    // visible and only the server hearts are switched off.
    EXPECT_TRUE(engine().world().FindPath("Canvas/Panel/HudBar/Hearts")->activeInHierarchy());
}

TEST_F(UserControlTest, TheTitleSettlesLowerForASignedInPlayerThanForAGuest) {
    struct Case {
        bool signedIn;
        float height;
    };
    // Both cases share one app and its settings, so each pass sets or deletes "login" itself. A
    // more negative y is lower: -324 sits 24 units below -300.
    for (const Case& c : {Case{false, -300}, Case{true, -324}}) {
        SCOPED_TRACE(c.signedIn ? "signed in" : "signed out");
        engine().settings().SetString("term", "term");
        if (c.signedIn) engine().settings().SetString("login", "1");
        else engine().settings().DeleteKey("login");
        engine().LoadScene("main");
        engine().RunFrame();
        engine().Advance(2.0);
        pw::GameObject* logo = engine().world().FindPath("Canvas/Logo");
        ASSERT_NE(logo, nullptr);
        EXPECT_NEAR(logo->rect.anchoredPosition.y, c.height, 0.01f);
    }
}

TEST_F(UserControlTest, TheBackKeyLeavesTheGameFromTheStartScreenUnlessAPopupIsOpen) {
    // A first start's terms of service are a pop-up too; this player agreed to them before.
    engine().settings().SetString("term", "term");
    engine().LoadScene("main");
    engine().RunFrame();
    Press("Canvas/Settings");
    // The first release only closes the pop-up; the second, with nothing open, quits. Each gets
    // its own frame so the two are handled separately.
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame();
    EXPECT_FALSE(engine().quitting());
    EXPECT_FALSE(engine().world().FindPath("CanvasGlobal/Settings")->activeSelf());
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame();
    EXPECT_TRUE(engine().quitting());
}

TEST_F(UserControlTest, TheStartScreenShowsLivesAndGemsAndOffersLivesOnlyBelowTheCap) {
    engine().LoadScene("main");
    engine().RunFrame();
    auto text = [&](const char* path) { return engine().world().FindPath(path)->GetComponent<pw::Text>()->text; };
    auto shown = [&](const char* path) { return engine().world().FindPath(path)->activeInHierarchy(); };
    EXPECT_EQ(text("Canvas/LivesBar/Heart/Lifes"), "5") << "a first launch hands out five";
    EXPECT_EQ(text("Canvas/LivesBar/Clock"), "   Full");
    EXPECT_EQ(text("Canvas/GemsBar/Gems"), "20");

    Press("Canvas/LivesBar");
    EXPECT_FALSE(shown("CanvasGlobal/LiveShop")) << "nothing to sell at the cap";
    // Going from 5 to 3 drops below the cap, so the same button now opens the shop. This call
    // bypasses Press, so the frame that refreshes the labels is run by hand.
    InitScript::Instance->SpendLife(2);
    engine().RunFrame();
    EXPECT_EQ(text("Canvas/LivesBar/Heart/Lifes"), "3");
    EXPECT_NE(text("Canvas/LivesBar/Clock"), "   Full");
    Press("Canvas/LivesBar");
    EXPECT_TRUE(shown("CanvasGlobal/LiveShop"));
    EXPECT_TRUE(shown("CanvasGlobal/LiveShop/Image/BuyLife")) << "off the level the refill is on sale";
}

}  // namespace
