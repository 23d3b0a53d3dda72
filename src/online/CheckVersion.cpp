/*
 * Shows the installed version and prompts when the service offers a newer one. Start fills the
 * label, parses the installed version and then starts GetVersion, which waits for the reply,
 * decodes it and compares the two. Each failure on the way is logged and ends the check with the
 * prompt still hidden.
 */
#include "online/CheckVersion.h"

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"

namespace online {

namespace {
void SetText(const pw::ObjectRef& ref, const std::string& text) {
    if (pw::GameObject* o = ref.get())
        if (auto* t = o->GetComponent<pw::Text>()) t->text = text;
}
}  // namespace

void CheckVersion::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("popup", popup);
    ref("versionText", versionText);
    ref("promptText", promptText);
    ref("laterBtn", laterBtn);
    installedVersion = pw::Fields::String(f, "installedVersion", installedVersion);
}

void CheckVersion::Start() {
    // A version given in the layout wins over the program's own.
    if (installedVersion.empty()) installedVersion = pw::SystemServices::Version();
    if (pw::GameObject* p = popup.get()) p->SetActive(false);
    if (pw::GameObject* later = laterBtn.get())
        if (auto* b = later->GetComponent<pw::Button>())
            b->onClick.push_back([ref = popup] {
                if (pw::GameObject* p = ref.get()) p->SetActive(false);
            });
    SetText(versionText, "V." + installedVersion);
    // Must precede the request, because GetVersion compares against the currentVersion set here.
    Setversion();
    if (ContentOnline(world().engine())) StartCoroutine(GetVersion());
}

void CheckVersion::Setversion() {
    currentVersion = ParseVersion(installedVersion);
    if (!currentVersion)
        pw::Log::Warning("version check: the installed version \"" + pw::Log::Redact(installedVersion) +
                         "\" is not three whole numbers; no update prompt");
}

pw::Task CheckVersion::GetVersion() {
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), Paths::Version);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("version check", reply);
        co_return;
    }
    try {
        data = Decode<VersionData>(reply.body);
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("version check does not decode: ") + e.what());
        co_return;
    }
    // Any missing level of the reply gives an empty text, which does not parse and so ends in the
    // warning below.
    const std::string offered = data && data->data && data->data->version ? *data->data->version : std::string();
    serverVersion = ParseVersion(offered);
    pw::Log::Info("version check: " + installedVersion + "    " + pw::Log::Redact(offered));
    if (!serverVersion) {
        pw::Log::Warning("version check: the service's version \"" + pw::Log::Redact(offered) +
                         "\" is not three whole numbers; no update prompt");
        co_return;
    }
    // Arrays compare from the first part on, as numbers: 1.2.9 is below 1.2.10, which a text
    // comparison would get the other way round. Equal versions give no prompt.
    if (currentVersion && *currentVersion < *serverVersion) ShowPrompt();
}

// Reads both parsed versions without checking them, so call it only when both are set.
void CheckVersion::ShowPrompt() {
    prompted = true;
    SetText(promptText, "Version " + VersionText(*serverVersion) + " is here.\nYou have " + VersionText(*currentVersion) + ".");
    if (pw::GameObject* p = popup.get()) p->SetActive(true);
}

}  // namespace online
