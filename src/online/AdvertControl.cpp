/*
 * Builds an advertisement pop-up and fills it with a picture that arrives later. Create
 * instantiates the template and passes the link and picture address to SetUrlImage, which chooses
 * between the animated player's own loading and a download coroutine. Both routes end in Arrived,
 * which hides the loading indicator and, on success, sizes and reveals the picture. Awake has to
 * come before SetUrlImage, because it switches off the indicator that SetUrlImage switches on.
 */
#include "online/AdvertControl.h"

#include <algorithm>

#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/SystemServices.h"
#include "platform/Widgets.h"

namespace online {

namespace {
// Reuses the object's player or adds one, so later calls for the same object get the same
// component. A missing object gives null, which callers check.
pw::AnimatedImage* PlayerOn(pw::GameObject* o) {
    if (!o) return nullptr;
    auto* player = o->GetComponent<pw::AnimatedImage>();
    return player ? player : o->AddComponent<pw::AnimatedImage>();
}

// The picture keeps its shape inside the rectangle the template gives it.
void FitInto(pw::GameObject* o, const pw::Vec2& box, const pw::PicturePtr& picture) {
    if (!o || !picture || picture->width <= 0 || picture->height <= 0) return;
    // The smaller ratio makes both sides fit: a 400 by 200 picture in a 300 by 300 box gets 0.75
    // and becomes 300 by 150. Small pictures are enlarged in the same way. The scale must be
    // computed before the size is written, since the caller's box is a reference to that same
    // size.
    const float scale = std::min(box.x / static_cast<float>(picture->width), box.y / static_cast<float>(picture->height));
    o->rect.size = {static_cast<float>(picture->width) * scale, static_cast<float>(picture->height) * scale};
}
}  // namespace

AdvertControl* AdvertControl::Create(pw::World& world, const std::string& templatePath, pw::GameObject* parent,
                                     const std::string& link, const std::string& image) {
    pw::GameObject* made = world.Instantiate(templatePath, parent);
    AdvertControl* control = made ? made->GetComponentInChildren<AdvertControl>() : nullptr;
    if (!control) {
        pw::Log::Warning("advertisement: no pop-up from " + templatePath);
        // An instance without the control would stay on screen with nothing to fill it, so it is
        // removed before null is returned.
        if (made) world.Destroy(made);
        return nullptr;
    }
    control->SetUrlImage(link, image);
    return control;
}

void AdvertControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("popupAdd", popupAdd);
    ref("gifImage", gifImage);
    ref("loading", loading);
    ref("closeBtn", closeBtn);
}

void AdvertControl::Awake() {
    auto wire = [this](const pw::ObjectRef& ref, void (AdvertControl::*action)()) {
        // Objects that are unset or carry no button are skipped, so a template may leave either
        // one out.
        if (pw::GameObject* o = ref.get())
            if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this, action] { (this->*action)(); });
    };
    wire(popupAdd, &AdvertControl::ClickAdd);
    wire(closeBtn, &AdvertControl::CloseAdd);
    // Nothing shows in the picture's place until a picture is there. The objects stay active:
    // the animated picture's download moves in its component's updates.
    for (const pw::ObjectRef* ref : {&popupAdd, &gifImage})
        if (pw::GameObject* o = ref->get())
            if (auto* image = o->GetComponent<pw::Image>()) image->enabled = false;
    if (pw::GameObject* l = loading.get()) l->SetActive(false);
}

void AdvertControl::SetUrlImage(const std::string& _url, const std::string& _imageUrl) {
    url = _url;
    imageUrl = _imageUrl;
    if (imageUrl.empty()) return;
    if (pw::GameObject* l = loading.get()) l->SetActive(true);
    // Matches the text anywhere in the address, so a query after the extension still counts. The
    // match is case-sensitive: an address ending in .GIF takes the download route below.
    if (imageUrl.find(".gif") != std::string::npos) {
        // The animated component fetches and plays it itself; the bytes still decide what it is.
        if (pw::AnimatedImage* player = PlayerOn(gifImage.get()))
            player->Load(imageUrl, {}, [this](bool ok) { Arrived(ok); });
        return;
    }
    StartCoroutine(GetTexture());
}

pw::Task AdvertControl::GetTexture() {
    // The coroutine owns the download and checks it once a frame, so the game keeps running while
    // it waits.
    std::unique_ptr<pw::PictureDownload> download = world().engine().pictures().Start(imageUrl);
    while (!download->Done()) co_await NextFrame();
    if (!download->picture()) {
        pw::Log::Warning("advertisement picture " + pw::Log::Redact(imageUrl) + " not shown: " + download->error());
        Arrived(false);
        co_return;
    }
    // Still pictures go on the tappable object itself, while the animated route uses gifImage.
    if (pw::AnimatedImage* player = PlayerOn(popupAdd.get())) player->Show(download->picture());
    Arrived(true);
}

void AdvertControl::Arrived(bool ok) {
    // A pop-up whose picture failed keeps its close button but no endless spinner.
    if (pw::GameObject* l = loading.get()) l->SetActive(false);
    if (!ok) return;
    shown = true;
    // Arrived is not told which route was taken, so it tries both objects. One without a loaded
    // picture stays hidden.
    for (const pw::ObjectRef* ref : {&popupAdd, &gifImage}) {
        pw::GameObject* o = ref->get();
        auto* player = o ? o->GetComponent<pw::AnimatedImage>() : nullptr;
        if (!player || !player->picture()) continue;
        FitInto(o, o->rect.size, player->picture());
        if (auto* image = o->GetComponent<pw::Image>()) image->enabled = true;
    }
}

void AdvertControl::ClickAdd() {
    // Without a link a tap does nothing, and the pop-up stays open.
    if (url.empty()) return;
    if (!pw::SystemServices::IsWebAddress(url)) {
        pw::Log::Warning("advertisement link is not an http(s) address: " + pw::Log::Redact(url));
        return;
    }
    pw::SystemServices::OpenURL(url);
}

void AdvertControl::CloseAdd() {
    // The pop-up is the template's root: the object this control sits on, or its top.
    pw::GameObject* top = gameObject();
    world().Destroy(top);
}

}  // namespace online
