#include "ui/RestartLevel.h"

#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "ui/LifeShop.h"

void RestartLevel::Start() {
    if (auto* button = gameObject()->GetComponent<pw::Button>()) button->onClick.push_back([this] { StartGame(); });
}

void RestartLevel::StartGame() {
    LevelManager* level = LevelManager::THIS;
    if (!level) return;
    pw::Log::Info("restart");
    // A restart pressed from a paused level must not leave the new level frozen.
    world().engine().clock().timeScale = 1;
    level->gameStatus(GameState::PrepareGame);
}

// The same offer as the shops': with full lives there is nothing to sell.
void RestartLevel::BuyLifeShop() { LifeShop::BuyLifeShop(world()); }
