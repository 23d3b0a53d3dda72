#include "ui/RestartLevel.h"

#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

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

void RestartLevel::BuyLifeShop() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    if (pw::GameObject* shop = world().FindPath("CanvasGlobal/LiveShop")) shop->SetActive(true);
    else pw::Log::Info("no life shop in this scene");
}
