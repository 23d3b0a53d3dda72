// The level screen's end-of-level panels in a real window, saved as PNGs in the build tree
// (tests/app/screenshots) for a person to look at: the continue offer on a moves level and
// on a time level, the paid continue and the game-over panel, the boost information and the
// reward.

#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/Screenshots.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"
#include "ui/BoostShop.h"
#include "ui/RewardIcon.h"

namespace {

using pw::test::SaveShot;

struct PanelScreenshotTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        GameOptions options;
        options.engine.headless = true;
        options.engine.seed = 7;
        app = std::make_unique<GameApp>(options);
        std::string why;
        ASSERT_TRUE(app->OpenDevices(why)) << why;
    }
    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    void Play(int number) {
        app->StartLevel(number);
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 30));
        engine().Advance(0.5);
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::Button>()->Click();
        engine().RunFrame();
    }
    // The level ran out with `score` points; the player has stopped the countdown to look.
    void RunOut(int score) {
        level().stopTime = true;
        level().Limit = 0;
        LevelManager::Score = score;
        level().gameStatus(GameState::PreFailed);
        engine().Advance(1);
        Press("CanvasGlobal/PreFailed/Banner");
        engine().Advance(0.5);
    }
    std::unique_ptr<GameApp> app;
};

TEST_F(PanelScreenshotTest, TheContinueOfferDrawsOnAMovesAndATimeLevel) {
    Play(1);
    SaveShot(engine(), "level_moves.png");
    RunOut(level().star1 + 10);
    SaveShot(engine(), "prefailed_moves.png");

    Play(10);
    SaveShot(engine(), "level_time.png");
    RunOut(0);
    SaveShot(engine(), "prefailed_time.png");
}

TEST_F(PanelScreenshotTest, TheGameOverPanelsDraw) {
    Play(1);
    level().stopTime = true;
    level().Limit = 0;
    engine().world().FindPath("Canvas/MenuPreGameOver")->SetActive(true);
    engine().Advance(1);
    SaveShot(engine(), "menupregameover.png");
    Press("Canvas/MenuPreGameOver/Panel/Image/Close");
    engine().Advance(1);
    SaveShot(engine(), "menugameover.png");
}

TEST_F(PanelScreenshotTest, TheBoostInformationAndTheRewardDraw) {
    Play(2);
    engine().world().FindPath("CanvasGlobal/BoostShop")->GetComponent<BoostShop>()->SetBoost(BoostType::Random_color);
    engine().Advance(0.6);
    Press("CanvasGlobal/BoostShop/Image/Info");
    engine().Advance(1);
    SaveShot(engine(), "boostinfo.png");
    engine().world().FindPath("CanvasGlobal/BoostInfo")->SetActive(false);
    engine().world().FindPath("CanvasGlobal/BoostShop")->SetActive(false);

    pw::GameObject* reward = engine().world().FindPath("CanvasGlobal/Reward");
    reward->SetActive(true);
    reward->GetComponent<RewardIcon>()->SetIconSprite(0);
    engine().Advance(1);
    SaveShot(engine(), "reward.png");
}

}  // namespace
