/*
 * Gives a single screen button one of five actions, chosen by name in the scene data. Configure
 * turns the name into an Action, and Start adds a press handler that calls the matching method.
 * Settings and Pause show panels in the current scene, BuyLifeShop hands over to LifeShop, and
 * Play and Map load the "game" scene. Map also checks the account first and leaves a flag that
 * tells the level screen to open on the map.
 */
#include "ui/GUIEvents.h"

#include "level/LevelManager.h"
#include "online/HeartControl.h"
#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"
#include "ui/LifeShop.h"

namespace {
void Click() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
}
}  // namespace

void GUIEvents::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    // A missing "action" means Pause; an unknown name is reported and leaves action unchanged.
    const std::string name = pw::Fields::String(f, "action", "Pause");
    if (name == "Settings") action = Action::Settings;
    else if (name == "Play") action = Action::Play;
    else if (name == "Pause") action = Action::Pause;
    else if (name == "BuyLifeShop") action = Action::BuyLifeShop;
    else if (name == "Map") action = Action::Map;
    else ctx.Fail("GUIEvents: \"" + name + "\" is not Settings, Play, Pause, BuyLifeShop or Map");
}

void GUIEvents::Start() {
    auto* button = gameObject()->GetComponent<pw::Button>();
    if (!button) return;
    // The handler reads action at the press, not when it is added, so a later change to the field
    // takes effect.
    button->onClick.push_back([this] {
        switch (action) {
            case Action::Settings: Settings(); break;
            case Action::Play: Play(); break;
            case Action::Pause: Pause(); break;
            case Action::BuyLifeShop: BuyLifeShop(); break;
            case Action::Map: Map(); break;
        }
    });
}

void GUIEvents::Settings() {
    Click();
    if (pw::GameObject* panel = world().FindPath("CanvasGlobal/Settings")) panel->SetActive(true);
}

void GUIEvents::Play() {
    Click();
    if (pw::GameObject* loading = gameObject()->Find("Loading")) loading->SetActive(true);
    world().engine().LoadScene("game");
}

void GUIEvents::Pause() {
    Click();
    LevelManager* level = LevelManager::THIS;
    // The pause menu opens only from active play; in any other state the press just clicks.
    if (level && level->gameStatus() == GameState::Playing)
        if (pw::GameObject* menu = world().FindPath("CanvasGlobal/MenuPause")) menu->SetActive(true);
}

void GUIEvents::BuyLifeShop() { LifeShop::BuyLifeShop(world()); }

void GUIEvents::Map() {
    pw::Engine& engine = world().engine();
    const online::AccountStore accounts(engine);
    if (accounts.SignedIn()) {
        // A signed-in player reaches the levels as Play lets them: with the account's record
        // and a heart the service counted. Each level started there spends a heart.
        if (!accounts.HasDatauser() || online::HeartControl::Available() < 1) {
            pw::Log::Info("Map: no heart available");
            return;
        }
    } else {
        // Without an account the levels picked there are a guest's, as trial play's are.
        engine.settings().SetString(online::Keys::Trial, "trial");
    }
    Click();
    // The button's own "Loading" child is preferred, with the canvas's as the fallback; the scene
    // loads even if neither exists.
    pw::GameObject* loading = gameObject()->Find("Loading");
    if (!loading) loading = world().FindPath("Canvas/Loading");
    if (loading) loading->SetActive(true);
    // A static member, so it outlives this scene; it is set before the load so that the new scene
    // can find it.
    LevelManager::launchOnMap = true;
    engine.LoadScene("game");
}
