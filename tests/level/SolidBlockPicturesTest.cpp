// The level's solid boxes with the service's pictures: a box's piece shows the picture held
// when the piece starts, and a collected box turns into the product picture held then.
#include <gtest/gtest.h>

#include <string>

#include "GameScene.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "online/SoidBlockControl.h"
#include "platform/Devices.h"
#include "platform/Sprite.h"
#include "platform/World.h"

namespace {

std::string LevelText() {
    return "MODE 0\nSIZE 4/4\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 10/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
           "11 11 11 11\n11 11 11 11\n11 11 11 11\n11 11 11 11\n";
}

TEST(SolidBlockPictures, ABoxShowsThePiecePictureHeldAsItStartsAndFliesAsTheProductHeldThen) {
    GameScene app;
    pw::Engine& engine = app.engine();
    engine.SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
    engine.resources().Override("Levels/999", LevelText());
    engine.resources().Override("Targets/Level999", R"({ "targets": [ { "type": 3, "icon": "solid_box", "targetCount": 5 } ] })");
    app.StartLevel(999);
    ASSERT_TRUE(engine.AdvanceUntil([] { return online::SoidBlockControl::sb != nullptr; }, 5)) << "the level scene holds one";
    online::SoidBlockControl& sb = *online::SoidBlockControl::sb;
    // Pictures of the game's own stand in for downloaded ones: the names are what matter.
    sb.solidBlockSpr = {"item_blue", nullptr};
    ASSERT_TRUE(engine.AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
    LevelManager& level = *LevelManager::THIS;
    Square* box = nullptr;
    for (Square* s : level.squaresArray)
        if (s->type == SquareTypes::SOLIDBLOCK) box = s;
    ASSERT_NE(box, nullptr) << "the first fill makes one solid box";
    pw::GameObject* piece = box->gameObject()->Find("SolidBlock(Clone)/Sprite");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetComponent<pw::SpriteRenderer>()->picture, "item_blue");

    // A picture arriving now changes no piece already on the board, but the next product.
    sb.solidBlockSpr = {"item_green", nullptr};
    sb.productPre = {"item_red", nullptr};
    engine.Advance(0.1);
    EXPECT_EQ(piece->GetComponent<pw::SpriteRenderer>()->picture, "item_blue");
    box->DestroyBlock();
    pw::GameObject* flying = engine.world().FindByName("TargetFly");
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->GetComponent<pw::SpriteRenderer>()->picture, "item_red");
}

}  // namespace
