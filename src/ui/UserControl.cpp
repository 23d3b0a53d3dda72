#include "ui/UserControl.h"

#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

void UserControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) {
        if (f.contains(key) && f[key].is_string())
            ctx.Reference(f[key].get<std::string>(), [&into](pw::GameObject* o) { into = pw::ObjectRef(o); });
    };
    ref("loading", loading);
    ref("trialBtn", trialBtn);
}

void UserControl::Start() {
    pw::Engine& engine = world().engine();
    // Guest play lasts until the start screen shows again.
    engine.settings().DeleteKey("trial");
    if (MusicBase::Instance) {
        MusicBase::Instance->Stop();
        MusicBase::Instance->Play(0, true);
    }
    if (pw::GameObject* trial = trialBtn.get()) {
        trial->SetActive(true);
        if (auto* button = trial->GetComponent<pw::Button>()) button->onClick.push_back([this] { TrialPlayGame(); });
    }
    if (pw::GameObject* l = loading.get()) l->SetActive(false);
}

void UserControl::Update() {
    pw::Engine& engine = world().engine();
    if (!engine.input().KeyReleased(pw::Key::Back)) return;
    // A pop-up over the start screen takes the back key first.
    if (pw::GameObject* canvas = world().FindByName("CanvasGlobal"))
        for (const auto& child : canvas->children())
            if (child->activeSelf()) return;
    engine.Quit();
}

void UserControl::TrialPlayGame() {
    pw::Engine& engine = world().engine();
    engine.settings().SetString("trial", "trial");
    if (pw::GameObject* l = loading.get()) l->SetActive(true);
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    engine.LoadScene("game");
}
