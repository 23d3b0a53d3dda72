// The boost and life shops on the level screen: what a purchase costs and gives, and where a
// player who cannot pay is sent.

#include <gtest/gtest.h>

#include "GameScene.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"
#include "ui/BoostShop.h"
#include "ui/LifeShop.h"

namespace {

// A level made up for these tests, so that changes to the shipped levels cannot break them. The
// collect fields are zero because the goal in kGoals is a score.
const char* kLevel = "MODE 0\nSIZE 5/5\nLIMIT 0/30\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
                     "11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n";
const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

// Runs each test in a scene of its own with level 999 in play. Gems and lives are reached through
// statics of InitScript, so the tests that depend on them set them first.
struct ShopsTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    void SetUp() override {
        app = std::make_unique<GameScene>();
        // The overrides come before StartLevel, so that level 999 is found when it loads.
        engine().resources().Override("Levels/999", kLevel);
        engine().resources().Override("Targets/Level999", kGoals);
        app->StartLevel(999);
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    }
    pw::Engine& engine() { return app->engine(); }
    pw::StoredSettings& store() { return engine().settings(); }
    pw::GameObject* Find(const std::string& path) { return engine().world().FindPath(path); }
    bool Shown(const std::string& path) { return Find(path) && Find(path)->activeInHierarchy(); }
    std::string Label(const std::string& path) { return Find(path)->GetComponent<pw::Text>()->text; }
    // Clicks the button component directly, so neither the layout nor a shade over the button
    // matters. A failed ASSERT leaves only this helper, and the test that called it goes on.
    void Press(const std::string& path) {
        pw::GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::Button>()->Click();
        engine().RunFrame();
    }
};

TEST_F(ShopsTest, ABoostButtonWithNoneLeftOffersThreePacksOfItsKind) {
    // With none left, the button on the bar opens the shop.
    store().SetInt(SaveKeys::BoostCount(BoostType::Bomb), 0);
    Press("Canvas/Panel/BoostBar/Bomb");
    ASSERT_TRUE(Shown("CanvasGlobal/BoostShop"));
    auto* shop = Find("CanvasGlobal/BoostShop")->GetComponent<BoostShop>();
    EXPECT_EQ(shop->boostType, BoostType::Bomb);
    EXPECT_EQ(Find("CanvasGlobal/BoostShop/Image/Icon")->GetComponent<pw::Image>()->picture, "boost_bomb");
    // The expected counts and prices are read from the shop's own products, so they can be retuned
    // without touching the test.
    const BoostProduct& bomb = shop->boostProducts[static_cast<size_t>(BoostType::Bomb)];
    for (int pack = 1; pack <= 3; ++pack) {
        const std::string button = "CanvasGlobal/BoostShop/Image/BuyBoost" + std::to_string(pack);
        // Buttons are numbered from 1 and the arrays from 0, so BuyBoost2 shows count[1].
        EXPECT_EQ(Label(button + "/Count"), "x" + std::to_string(bomb.count[static_cast<size_t>(pack - 1)]));
        EXPECT_EQ(Label(button + "/Price"), std::to_string(bomb.GemPrices[static_cast<size_t>(pack - 1)]));
    }
    // Changing the kind while the shop is open must replace the picture and the description at
    // once, without a frame in between.
    shop->SetBoost(BoostType::Hand);
    EXPECT_EQ(Find("CanvasGlobal/BoostShop/Image/Icon")->GetComponent<pw::Image>()->picture, "boost_hand");
    EXPECT_EQ(Label("CanvasGlobal/BoostShop/Image/Description"),
              shop->boostProducts[static_cast<size_t>(BoostType::Hand)].description);
}

TEST_F(ShopsTest, APackAddsItsCountWhenTheGemsPayAndOpensTheGemShopWhenTheyDoNot) {
    auto* shop = Find("CanvasGlobal/BoostShop")->GetComponent<BoostShop>();
    const BoostProduct& bomb = shop->boostProducts[static_cast<size_t>(BoostType::Bomb)];
    // Index 1 is the second pack, the one bought below with BuyBoost2.
    const int price = bomb.GemPrices[1], count = bomb.count[1];
    struct Case {
        int gems;
        // The exact price is enough, one gem less is not, and 7 gems more leave 7 after the
        // purchase.
        bool bought;
    } cases[] = {{price, true}, {price - 1, false}, {price + 7, true}};
    for (const Case& c : cases) {
        // A refused purchase opens the gem shop. It is closed here so that the next case does not
        // find it still open.
        Find("CanvasGlobal/GemsShop")->SetActive(false);
        // Starting from 4 rather than 0 tells a pack that is added from one that replaces the
        // count.
        store().SetInt("Bomb", 4);
        InitScript::Instance->SetGems(c.gems);
        shop->SetBoost(BoostType::Bomb);
        engine().RunFrame();
        Press("CanvasGlobal/BoostShop/Image/BuyBoost2");
        EXPECT_EQ(store().GetInt("Bomb"), c.bought ? 4 + count : 4) << c.gems;
        EXPECT_EQ(InitScript::Gems, c.bought ? c.gems - price : c.gems) << c.gems;
        // The gems in memory and the stored ones must agree whether or not the purchase went
        // through.
        EXPECT_EQ(store().GetInt(SaveKeys::Gems), InitScript::Gems);
        EXPECT_EQ(Shown("CanvasGlobal/BoostShop"), !c.bought) << c.gems;
        EXPECT_EQ(Shown("CanvasGlobal/GemsShop"), !c.bought) << c.gems;
    }
}

TEST_F(ShopsTest, ARefillFillsTheLivesWhenTheGemsPayAndOpensTheGemShopWhenTheyDoNot) {
    pw::GameObject* panel = Find("CanvasGlobal/LiveShop");
    const int cost = panel->GetComponent<LifeShop>()->CostIfRefill;
    struct Case {
        int gems;
        bool bought;
    } cases[] = {{cost, true}, {cost - 1, false}, {0, false}};
    // The refill is on offer off the level, on the map.
    LevelManager::THIS->gameStatus(GameState::Map);
    engine().RunFrame();
    for (const Case& c : cases) {
        Find("CanvasGlobal/GemsShop")->SetActive(false);
        InitScript::Instance->SetGems(c.gems);
        // Below the cap of 5, as the shop does not open on full lives. Starting from 2 also shows
        // that a refill fills up to 5 and does not add a single life.
        InitScript::Lifes = 2;
        LifeShop::BuyLifeShop(engine().world());
        engine().RunFrame();
        ASSERT_TRUE(Shown("CanvasGlobal/LiveShop"));
        Press("CanvasGlobal/LiveShop/Image/BuyLife");
        EXPECT_EQ(InitScript::Lifes, c.bought ? 5 : 2) << c.gems;
        // The only case that pays has exactly the cost, so a purchase leaves 0.
        EXPECT_EQ(InitScript::Gems, c.bought ? 0 : c.gems) << c.gems;
        EXPECT_EQ(Shown("CanvasGlobal/LiveShop"), !c.bought) << c.gems;
        EXPECT_EQ(Shown("CanvasGlobal/GemsShop"), !c.bought) << c.gems;
    }
    // The last case had no gems and was refused, so the gem shop is open at this point.
    EXPECT_EQ(Label("CanvasGlobal/GemsShop/Image/Message"), "Gem packs are not on sale yet.");
}

TEST_F(ShopsTest, TheLifeShopOpensOnlyBelowTheCapAndOffersTheRefillOnlyOffTheLevel) {
    InitScript::Lifes = 5;
    LifeShop::BuyLifeShop(engine().world());
    engine().RunFrame();
    EXPECT_FALSE(Shown("CanvasGlobal/LiveShop"));

    InitScript::Lifes = 4;
    LifeShop::BuyLifeShop(engine().world());
    engine().RunFrame();
    ASSERT_TRUE(Shown("CanvasGlobal/LiveShop"));
    EXPECT_FALSE(Shown("CanvasGlobal/LiveShop/Image/BuyLife"));  // a level is being played
    // With 4 of 5 lives the clock must not read full. The leading spaces belong to the label's
    // text.
    EXPECT_NE(Label("CanvasGlobal/LiveShop/Image/Clock"), "   Full");
    Press("CanvasGlobal/LiveShop/Image/Close");
    EXPECT_FALSE(Shown("CanvasGlobal/LiveShop"));

    LevelManager::THIS->gameStatus(GameState::Map);
    engine().RunFrame();
    // The lives are still 4, so the shop opens again. The only thing changed is the status, and
    // that brings the refill button.
    LifeShop::BuyLifeShop(engine().world());
    engine().RunFrame();
    EXPECT_TRUE(Shown("CanvasGlobal/LiveShop/Image/BuyLife"));
    EXPECT_EQ(Label("CanvasGlobal/LiveShop/Image/BuyLife/Price"), std::to_string(Find("CanvasGlobal/LiveShop")->GetComponent<LifeShop>()->CostIfRefill));
}

}  // namespace
