/*
 * Holds the gem shop panel and two helpers that other shop panels share for wiring buttons and
 * closing. The balance is copied from InitScript::Gems when the panel is enabled, so a change
 * while it stays open does not show.
 */
#include "ui/GemsShop.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "progress/InitScript.h"
#include "sound/SoundBase.h"
#include "ui/AnimationManager.h"

void CloseShopPanel(pw::GameObject* panel) {
    if (!panel) return;
    if (auto* menu = panel->GetComponent<AnimationManager>()) menu->CloseMenu();
    else panel->SetActive(false);
}

// The handler is added to those already there, so wiring the same button twice runs both on one
// press. The panel itself must not be null, as it is used unchecked.
void OnShopButton(pw::GameObject* panel, const char* path, std::function<void()> onClick) {
    pw::GameObject* o = panel->Find(path);
    auto* button = o ? o->GetComponent<pw::Button>() : nullptr;
    if (!button) {
        pw::Log::Error(panel->name + ": no button \"" + path + "\"");
        return;
    }
    button->onClick.push_back(std::move(onClick));
}

void GemsShop::Start() {
    OnShopButton(gameObject(), "Image/Close", [this] { CloseShopPanel(gameObject()); });
}

void GemsShop::OnEnable() {
    if (pw::GameObject* o = gameObject()->Find("Image/Balance"))
        if (auto* text = o->GetComponent<pw::Text>()) text->text = std::to_string(InitScript::Gems);
}

void GemsShop::Open(pw::World& world) {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    pw::GameObject* shop = world.FindPath("CanvasGlobal/GemsShop");
    if (!shop) {
        pw::Log::Error("this scene has no gem shop (CanvasGlobal/GemsShop)");
        return;
    }
    shop->SetActive(true);
}
