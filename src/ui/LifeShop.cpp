/*
 * Sells a refill of lives for gems. BuyLifeShop shows the panel, OnEnable writes the price and
 * hides the buy button during a level, and BuyLife takes payment before restoring lives. The panel
 * is shown rather than made anew, so OnEnable works out again what may have changed since the last
 * opening.
 */
#include "ui/LifeShop.h"

#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "progress/InitScript.h"
#include "sound/SoundBase.h"
#include "ui/GemsShop.h"

namespace {
void Click() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
}
}  // namespace

void LifeShop::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    CostIfRefill = pw::Fields::Int(f, "CostIfRefill", CostIfRefill);
    if (CostIfRefill < 0) {
        ctx.Fail("LifeShop: CostIfRefill must not be negative");
        CostIfRefill = 12;
    }
}

void LifeShop::Start() {
    OnShopButton(gameObject(), "Image/BuyLife", [this] { BuyLife(); });
    OnShopButton(gameObject(), "Image/Close", [this] { CloseShopPanel(gameObject()); });
}

void LifeShop::OnEnable() {
    if (pw::GameObject* price = gameObject()->Find("Image/BuyLife/Price"))
        if (auto* text = price->GetComponent<pw::Text>()) text->text = std::to_string(CostIfRefill);
    // The map shares the level's scene: the refill is held back only while a level plays.
    const LevelManager* level = LevelManager::THIS;
    // Any status but Map counts as playing; without a LevelManager the refill is offered.
    const bool playing = level && level->gameStatus() != GameState::Map;
    if (pw::GameObject* buy = gameObject()->Find("Image/BuyLife")) buy->SetActive(!playing);
}

void LifeShop::BuyLife() {
    Click();
    InitScript* player = InitScript::Instance;
    if (!player) {
        pw::Log::Error("LiveShop: no player record in this scene");
        return;
    }
    // Payment comes first, so a refusal leaves the lives as they were.
    if (!player->SpendGems(CostIfRefill)) {
        GemsShop::Open(world());
        return;
    }
    player->RestoreLifes();
    CloseShopPanel(gameObject());
}

void LifeShop::BuyLifeShop(pw::World& world) {
    Click();
    const InitScript* player = InitScript::Instance;
    // At the cap (5 lives of 5, say) nothing opens, though the click has already sounded.
    if (!player || InitScript::Lifes >= player->CapOfLife) return;
    if (pw::GameObject* shop = world.FindPath("CanvasGlobal/LiveShop")) shop->SetActive(true);
    else pw::Log::Error("this scene has no life shop (CanvasGlobal/LiveShop)");
}
