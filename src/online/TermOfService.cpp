/*
 * Ties buttons to their actions: closing the terms pop-up, and opening an address through OpenURL.
 * The Awake methods add a callback to a Button's onClick, and the address is worked out at the
 * click rather than at the start, so a setting stored in between takes effect.
 */
#include "online/TermOfService.h"

#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"

namespace online {

namespace {
void OnOwnButton(pw::Component& c, std::function<void()> action) {
    // On an object without a Button nothing is hooked up and no error is raised.
    if (auto* b = c.gameObject()->GetComponent<pw::Button>()) b->onClick.push_back(std::move(action));
}
}  // namespace

void TermOfService::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("closeBtn") && f["closeBtn"].is_string())
        ctx.Reference(f["closeBtn"].get<std::string>(), [this](pw::GameObject* o) { closeBtn = pw::ObjectRef(o); });
}

void TermOfService::Awake() {
    if (pw::GameObject* o = closeBtn.get())
        if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this] { Close(); });
}

void TermOfService::Close() {
    pw::StoredSettings& settings = world().engine().settings();
    // The mark is stored first, while this component and its world are certainly still there;
    // Destroy then removes the object the component sits on.
    settings.SetString(Keys::Term, "term");
    world().Destroy(gameObject());
}

void PrivacyPolicy::Awake() {
    OnOwnButton(*this, [this] { PolicyButton(); });
}

std::string PrivacyPolicy::Address() const {
    pw::Engine& engine = world().engine();
    if (engine.settings().HasKey(addressKey)) return engine.settings().GetString(addressKey);
    return engine.service().address + "/static/privacy.html";
}

void PrivacyPolicy::PolicyButton() { pw::SystemServices::OpenURL(Address()); }

void ButtonController::Configure(const nlohmann::json& f, pw::LoadContext&) {
    url = pw::Fields::String(f, "url", url);
    setting = pw::Fields::String(f, "setting", setting);
}

void ButtonController::Awake() {
    OnOwnButton(*this, [this] { Open(); });
}

void ButtonController::Open() {
    pw::StoredSettings& settings = world().engine().settings();
    // A stored setting wins by being present, even with an empty text: with url "a" and the
    // setting stored as "", the address is "", which ends in the warning below and not in a return
    // to url.
    const std::string address = !setting.empty() && settings.HasKey(setting) ? settings.GetString(setting) : url;
    if (address.empty()) {
        pw::Log::Warning("button " + gameObject()->name + " has no address to open");
        return;
    }
    pw::SystemServices::OpenURL(address);
}

}  // namespace online
