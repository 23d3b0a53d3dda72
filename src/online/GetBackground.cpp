/*
 * Fetches a background picture in two steps and puts it on the configured object. CallData asks
 * the service for the picture's address, then waits on GetTexture, which downloads the picture and
 * shows it through an animated-image player. Any failure is logged and leaves the object as it
 * was.
 */
#include "online/GetBackground.h"

#include <algorithm>

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"

namespace online {

void GetBackground::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("bg") && f["bg"].is_string())
        ctx.Reference(f["bg"].get<std::string>(), [this](pw::GameObject* o) { bg = pw::ObjectRef(o); });
}

void GetBackground::Start() {
    if (ContentOnline(world().engine())) StartCoroutine(CallData());
}

pw::Task GetBackground::CallData() {
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), Paths::Background);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("background", reply);
        co_return;
    }
    try {
        imageBG = Decode<GetImageBG>(reply.body);
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("background does not decode: ") + e.what());
        co_return;
    }
    // Awaited within this coroutine, so the picture step begins only once imageBG holds a decoded
    // reply.
    co_await GetTexture();
}

pw::Task GetBackground::GetTexture() {
    const std::string url = imageBG && imageBG->data ? *imageBG->data : std::string();
    // Only an absolute web address from a reply is followed.
    if (!pw::SystemServices::IsWebAddress(url)) {
        pw::Log::Warning("background: the reply's address is not an absolute http(s) address: " + pw::Log::Redact(url));
        co_return;
    }
    std::unique_ptr<pw::PictureDownload> download =
        world().engine().pictures().Start(url, {{"Access-Control-Allow-Origin", "*"}});
    while (!download->Done()) co_await NextFrame();
    // Looked up after the wait, since the object may have gone while the picture was downloading.
    pw::GameObject* shown = bg.get();
    if (!download->picture()) {
        pw::Log::Warning("background " + pw::Log::Redact(url) + " not shown: " + download->error());
        co_return;
    }
    if (!shown) co_return;
    const pw::PicturePtr& picture = download->picture();
    auto* player = shown->GetComponent<pw::AnimatedImage>();
    if (!player) player = shown->AddComponent<pw::AnimatedImage>();
    player->Show(picture);
    // Only sprites are scaled here; a UI object keeps its scale.
    if (!shown->isUI) {
        // A sprite is drawn at 100 picture pixels a world unit: the service's picture, of
        // whatever size, is scaled to cover the camera's whole view.
        pw::Engine& engine = world().engine();
        const pw::Vec2 screen = engine.ScreenSize();
        // The orthographic size is half the view's height, hence the doubling.
        const float viewH = 2 * world().camera().orthographicSize;
        const float viewW = screen.y > 0 ? viewH * screen.x / screen.y : viewH;
        // The larger ratio covers both directions. With a view of 5.625 by 10 units and a 1000 by
        // 2000 picture, the ratios are 0.5625 and 0.5; taking 0.5625 draws it 5.625 by 11.25, with
        // the extra height off screen.
        const float cover = std::max(viewW * 100 / static_cast<float>(picture->width), viewH * 100 / static_cast<float>(picture->height));
        shown->localScale = {cover, cover, 1};
    }
    // Reached only after the picture was handed to the player, so every early exit leaves it
    // unset.
    arrived = true;
}

}  // namespace online
