// The shops drawn in a real window, saved as PNGs in the build tree (tests/app/screenshots)
// for a person to look at: the boost shop over the level, the life shop and the gem panel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/Screenshots.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "ui/LifeShop.h"

namespace {

using pw::test::SaveShot;

TEST(ShopScreenshotTest, TheShopsDrawOverTheLevelScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    GameOptions options;
    options.engine.headless = true;
    options.engine.seed = 5;
    GameApp app(options);
    std::string why;
    ASSERT_TRUE(app.OpenDevices(why)) << why;
    pw::Engine& engine = app.engine();
    app.StartLevel(2);
    ASSERT_TRUE(engine.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    engine.settings().SetInt("Bomb", 0);
    engine.world().FindPath("Canvas/Panel/BoostBar/Bomb")->GetComponent<pw::Button>()->Click();
    engine.Advance(1);
    SaveShot(engine, "boostshop.png");
    engine.world().FindPath("CanvasGlobal/BoostShop")->SetActive(false);

    InitScript::Instance->SpendLife(2);
    LevelManager::THIS->gameStatus(GameState::Map);
    engine.Advance(0.5);
    LifeShop::BuyLifeShop(engine.world());
    engine.Advance(1);
    SaveShot(engine, "lifeshop.png");
    engine.world().FindPath("CanvasGlobal/LiveShop")->SetActive(false);

    engine.world().FindPath("CanvasGlobal/GemsShop")->SetActive(true);
    engine.Advance(1);
    SaveShot(engine, "gemsshop.png");
}

}  // namespace
