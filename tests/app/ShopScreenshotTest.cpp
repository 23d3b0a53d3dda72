// The shops drawn in a real window, saved as PNGs in the build tree (tests/app/screenshots)
// for a person to look at: the boost shop over the level, the life shop and the gem panel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "ui/LifeShop.h"

namespace {

void Save(pw::Engine& engine, const std::string& name) {
    const std::filesystem::path dir = PW_SHOTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    engine.screen().Render(engine.world());
    ASSERT_TRUE(engine.screen().SaveScreenshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 40000u) << name;
}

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
    Save(engine, "boostshop.png");
    engine.world().FindPath("CanvasGlobal/BoostShop")->SetActive(false);

    InitScript::Instance->SpendLife(2);
    LevelManager::THIS->gameStatus(GameState::Map);
    engine.Advance(0.5);
    LifeShop::BuyLifeShop(engine.world());
    engine.Advance(1);
    Save(engine, "lifeshop.png");
    engine.world().FindPath("CanvasGlobal/LiveShop")->SetActive(false);

    engine.world().FindPath("CanvasGlobal/GemsShop")->SetActive(true);
    engine.Advance(1);
    Save(engine, "gemsshop.png");
}

}  // namespace
