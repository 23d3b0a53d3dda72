/*
 * Plays level 1 in a real scene with null devices and checks that the shade at CanvasDim/Dim is
 * active while a pop-up is open and takes the taps that fall outside it. The tests switch panels
 * on and off with SetActive or Destroy and run frames before they look, so the scene can react.
 */
#include <gtest/gtest.h>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"

namespace {

struct PopupBackdropTest : ::testing::Test {
    GameScene app;
    void SetUp() override {
        app.engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        app.StartLevel(1);
        // The predicate can run before a level manager exists, hence the null test. The limit of
        // 10 turns a level that never starts into a failed test instead of a hang.
        ASSERT_TRUE(app.engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
    }
    pw::GameObject* Find(const std::string& path) { return app.engine().world().FindPath(path); }
    bool Shaded() { return Find("CanvasDim/Dim")->activeInHierarchy(); }
    // A press and release where the object is drawn, as a finger makes them.
    void TapOn(const std::string& path) {
        pw::Engine& e = app.engine();
        const pw::Vec2 at = pw::UILayout::RectOf(*Find(path), e.ScreenSize()).centre;
        // Press and release each get their own frame, so the engine sees a down and then an up.
        e.input().Press(at);
        e.RunFrame();
        e.input().Release(at);
        e.RunFrame();
    }
};

TEST_F(PopupBackdropTest, APopupShadesTheScreenUntilItClosesAndTheShadeTakesTheTapsAroundIt) {
    EXPECT_FALSE(Shaded());
    Find("CanvasGlobal/LiveShop")->SetActive(true);
    app.engine().RunFrame();
    EXPECT_TRUE(Shaded());
    app.engine().Advance(0.5);
    EXPECT_FLOAT_EQ(Find("CanvasDim/Dim")->GetComponent<pw::CanvasGroup>()->alpha, 1);

    // The pause button lies outside the shop: the shade over it takes the tap.
    TapOn("Canvas/Panel/Pause");
    EXPECT_FALSE(Find("CanvasGlobal/MenuPause")->activeSelf());

    Find("CanvasGlobal/LiveShop")->SetActive(false);
    app.engine().RunFrame();
    EXPECT_FALSE(Shaded());
    TapOn("Canvas/Panel/Pause");
    EXPECT_TRUE(Find("CanvasGlobal/MenuPause")->activeSelf());
    // The pause menu is a pop-up too, so opening it brings the shade back.
    EXPECT_TRUE(Shaded());
}

TEST_F(PopupBackdropTest, APopupDestroyedWhileOpenLiftsTheShade) {
    Find("CanvasGlobal/LiveShop")->SetActive(true);
    app.engine().RunFrame();
    ASSERT_TRUE(Shaded());
    // Some frames with nothing shown or hidden: the shade stays.
    app.engine().Advance(0.3);
    EXPECT_TRUE(Shaded());
    // The panel goes without a SetActive(false), so the shade cannot rely on seeing it hidden.
    app.engine().world().Destroy(Find("CanvasGlobal/LiveShop"));
    app.engine().RunFrame();
    app.engine().RunFrame();
    EXPECT_FALSE(Shaded());
}

TEST_F(PopupBackdropTest, TheSavingBannerIsNoPopup) {
    Find("CanvasGlobal/SaveWarning")->SetActive(true);
    app.engine().RunFrame();
    EXPECT_FALSE(Shaded());
}

}  // namespace
