#include <gtest/gtest.h>

#include "MenuScene.h"
#include "core/SaveKeys.h"
#include "progress/InitScript.h"
#include "ui/AnimationManager.h"
#include "ui/BoostInfo.h"
#include "ui/BoostShop.h"
#include "ui/RewardIcon.h"

namespace {

struct PanelsTest : menus::MenuScene {
    void OpenOnCanvas(const std::string& name) {
        engine().world().FindPath("Canvas/" + name)->SetActive(true);
        engine().Advance(0.5);
    }
};

// The paid continue before the game-over panel costs 12 gems whatever the continue offer
// asks, and a player short of them is sent to the gem panel with nothing taken.
TEST_F(PanelsTest, ThePaidContinueTakesTwelveGemsOrOpensTheGemShop) {
    struct Case {
        int gems;
        bool paid;
    } cases[] = {{11, false}, {12, true}, {30, true}};
    for (const Case& c : cases) {
        Start();
        level().FailedCost = 3;
        InitScript::Instance->SetGems(c.gems);
        level().gameStatus(GameState::Pause);
        OpenOnCanvas("MenuPreGameOver");
        Press("Canvas/MenuPreGameOver/Panel/Image/Play");
        EXPECT_EQ(InitScript::Gems, c.paid ? c.gems - 12 : c.gems) << c.gems;
        EXPECT_EQ(engine().settings().GetInt(SaveKeys::Gems, -1), InitScript::Gems) << c.gems;
        EXPECT_EQ(Shown("CanvasGlobal/GemsShop"), !c.paid) << c.gems;
        EXPECT_EQ(Shown("Canvas/MenuPreGameOver"), !c.paid) << c.gems;
        EXPECT_EQ(level().gameStatus(), c.paid ? GameState::WaitAfterClose : GameState::Pause) << c.gems;
        EXPECT_FALSE(Shown("Canvas/MenuGameOver")) << c.gems;
    }
}

TEST_F(PanelsTest, DecliningTheContinueShowsTheGameOverPanelWithItsSound) {
    Start();
    OpenOnCanvas("MenuPreGameOver");
    speaker().ClearHistory();
    Press("Canvas/MenuPreGameOver/Panel/Image/Close");
    EXPECT_FALSE(Shown("Canvas/MenuPreGameOver"));
    EXPECT_TRUE(Shown("Canvas/MenuGameOver"));
    EXPECT_EQ(speaker().History(),
              (std::vector<std::string>{"sound:click", "sound:swish1", "sound:gameOver2", "sound:swish2"}));

    // Its buttons: Try again plays the level again (a guest spends no heart), Home leaves.
    engine().Advance(0.5);
    Press("Canvas/MenuGameOver/Panel/Image/Again");
    ASSERT_TRUE(WaitFor(GameState::Playing));
    EXPECT_EQ(engine().sceneName(), "game");
    EXPECT_FALSE(Shown("Canvas/MenuGameOver"));
    OpenOnCanvas("MenuGameOver");
    Press("Canvas/MenuGameOver/Panel/Image/Home");
    engine().RunFrame();
    EXPECT_EQ(engine().sceneName(), "main");
}

// The back key closes the pop-ups a player browses and leaves the ones that decide the level.
TEST_F(PanelsTest, TheBackKeyClosesOnlyTheBrowsingPanels) {
    struct Case {
        const char* path;
        bool closes;
    } cases[] = {
        {"CanvasGlobal/MenuPlay", true},    {"CanvasGlobal/Settings", true},   {"CanvasGlobal/BoostInfo", true},
        {"CanvasGlobal/GemsShop", true},    {"CanvasGlobal/LiveShop", true},   {"CanvasGlobal/BoostShop", true},
        {"CanvasGlobal/Reward", true},      {"CanvasGlobal/MenuComplete", false}, {"CanvasGlobal/MenuPause", false},
        {"CanvasGlobal/MenuFailed", false}, {"Canvas/MenuPreGameOver", false}, {"Canvas/MenuGameOver", false},
    };
    Start();
    for (const Case& c : cases) {
        // Not playing, so the level itself leaves the key alone.
        level().gameStatus(GameState::WaitAfterClose);
        pw::GameObject* panel = engine().world().FindPath(c.path);
        ASSERT_NE(panel, nullptr) << c.path;
        panel->SetActive(true);
        engine().Advance(0.5);
        Back();
        EXPECT_EQ(Shown(c.path), !c.closes) << c.path;
        panel->SetActive(false);
    }
    EXPECT_FALSE(engine().quitting());
}

TEST_F(PanelsTest, TheBoostInfoOpensOnTheBoostItsPanelIsAbout) {
    Start();
    // From the boost shop: the kind on offer.
    Panel("BoostShop")->GetComponent<BoostShop>()->SetBoost(BoostType::Hand);
    engine().Advance(0.5);
    Press("CanvasGlobal/BoostShop/Image/Info");
    ASSERT_TRUE(Shown("CanvasGlobal/BoostInfo"));
    EXPECT_TRUE(Shown("CanvasGlobal/BoostShop")) << "the shop waits underneath";
    EXPECT_EQ(Text("CanvasGlobal/BoostInfo/Image/Name"), "Free swap");
    EXPECT_EQ(Picture("CanvasGlobal/BoostInfo/Image/Icon"), "boost_hand");
    EXPECT_NE(Text("CanvasGlobal/BoostInfo/Image/Description"), "");
    Press("CanvasGlobal/BoostInfo/Image/Close");
    EXPECT_FALSE(Shown("CanvasGlobal/BoostInfo"));
    EXPECT_TRUE(Shown("CanvasGlobal/BoostShop"));
    Panel("BoostShop")->SetActive(false);

    // From the play menu: its first pre-level boost; the arrows go round every entry.
    Panel("MenuPlay")->SetActive(true);
    engine().Advance(0.5);
    Press("CanvasGlobal/MenuPlay/Image/Info");
    BoostInfo& info = *Panel("BoostInfo")->GetComponent<BoostInfo>();
    EXPECT_EQ(info.shown(), BoostType::Packages);
    EXPECT_EQ(Picture("CanvasGlobal/BoostInfo/Image/Icon"), "boost_packages");
    Press("CanvasGlobal/BoostInfo/Image/Prev");
    EXPECT_EQ(info.shown(), info.boosts.back().type) << "back from the first is the last";
    EXPECT_EQ(Picture("CanvasGlobal/BoostInfo/Image/Icon"), info.boosts.back().icon);
    for (size_t i = 0; i < info.boosts.size(); ++i) Press("CanvasGlobal/BoostInfo/Image/Next");
    EXPECT_EQ(info.shown(), info.boosts.back().type) << "a whole round comes back";
    EXPECT_EQ(info.boosts.size(), 8u) << "every boost is explained";
}

// In play, the back key on the information over the boost shop closes that one panel: the
// shop stays, and the level does not read the key as its own (no pause menu).
TEST_F(PanelsTest, TheBackKeyInPlayClosesOnlyTheTopmostPanel) {
    Start();
    engine().settings().SetInt(SaveKeys::BoostCount(BoostType::Bomb), 0);
    Press("Canvas/Panel/BoostBar/Bomb");
    engine().Advance(0.5);
    ASSERT_TRUE(Shown("CanvasGlobal/BoostShop"));
    Press("CanvasGlobal/BoostShop/Image/Info");
    engine().Advance(0.5);
    Back();
    EXPECT_FALSE(Shown("CanvasGlobal/BoostInfo"));
    EXPECT_TRUE(Shown("CanvasGlobal/BoostShop"));
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));
    Back();
    EXPECT_FALSE(Shown("CanvasGlobal/BoostShop"));
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPause"));
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
}

TEST_F(PanelsTest, TheRewardShowsLivesOrGemsAndCloses) {
    Start();
    pw::GameObject* reward = Panel("Reward");
    ASSERT_NE(reward, nullptr);
    reward->SetActive(true);
    RewardIcon& icon = *reward->GetComponent<RewardIcon>();
    struct Case {
        int i;
        const char* picture;
    } cases[] = {{0, "heart"}, {1, "gem"}, {7, "gem"}, {-1, "gem"}};
    for (const Case& c : cases) {
        icon.SetIconSprite(c.i);
        EXPECT_EQ(Picture("CanvasGlobal/Reward/Image/Icon"), c.picture) << c.i;
    }
    engine().Advance(0.5);
    Press("CanvasGlobal/Reward/Image/Collect");
    EXPECT_FALSE(Shown("CanvasGlobal/Reward"));
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
}

}  // namespace
