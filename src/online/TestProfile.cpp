/*
 * Downloads one picture and shows it on the object named in the scene. Start launches the
 * GetTexture coroutine, which asks Address for the source once, waits frame by frame for the
 * download and then shows the picture; a failure is logged and leaves the object as it was.
 */
#include "online/TestProfile.h"

#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"

namespace online {

void TestProfile::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("imageProfile") && f["imageProfile"].is_string())
        ctx.Reference(f["imageProfile"].get<std::string>(), [this](pw::GameObject* o) { imageProfile = pw::ObjectRef(o); });
}

void TestProfile::Start() { StartCoroutine(GetTexture()); }

std::string TestProfile::Address() const {
    pw::Engine& engine = world().engine();
    // HasKey decides, not the text: a setting stored as empty is used as it is, and the default is
    // not tried.
    if (engine.settings().HasKey(addressKey)) return engine.settings().GetString(addressKey);
    return engine.service().address + "/static/avatar.png";
}

std::string TestProfile::Origin(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return {};
    const size_t end = address.find_first_of("/?#", scheme + 3);
    return address.substr(0, end);
}

pw::Task TestProfile::GetTexture() {
    const std::string address = Address();
    std::unique_ptr<pw::PictureDownload> download = world().engine().pictures().Start(
        address, {{"Access-Control-Allow-Origin", Origin(address)},
                  {"Access-Control-Allow-Credentials", "true"},
                  {"Access-Control-Allow-Headers", "Accept, X-Access-Token, X-Application-Name, X-Request-Sent-Time"},
                  {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"}});
    while (!download->Done()) co_await NextFrame();
    if (!download->picture()) {
        pw::Log::Warning("test picture " + pw::Log::Redact(address) + " not shown: " + download->error());
        co_return;
    }
    // The object is resolved after the wait, so no raw pointer is held across frames.
    if (pw::GameObject* o = imageProfile.get()) {
        auto* player = o->GetComponent<pw::AnimatedImage>();
        if (!player) player = o->AddComponent<pw::AnimatedImage>();
        player->Show(download->picture());
    }
}

}  // namespace online
