/*
 * Writes the current frame's picture name to the object's Image or SpriteRenderer and steps
 * through the frames on game time. Load only starts a download; Update polls it, hands an arrived
 * picture to Show and then tells the callback. Show and Update both reach the screen through
 * Apply.
 */
#include "platform/AnimatedImage.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pw {

void AnimatedImage::Show(PicturePtr picture) {
    shown = std::move(picture);
    current = 0;
    intoFrame = 0;
    Apply();
}

void AnimatedImage::Load(const std::string& url, std::vector<std::pair<std::string, std::string>> headers,
                         std::function<void(bool)> onDone) {
    loaded = std::move(onDone);
    download = world().engine().pictures().Start(url, std::move(headers));
}

void AnimatedImage::Apply() {
    GameObject* o = gameObject();
    const std::string name = shown ? shown->Name(current) : std::string();
    if (auto* image = o->GetComponent<Image>()) image->picture = name;
    else if (auto* sprite = o->GetComponent<SpriteRenderer>()) sprite->picture = name;
}

void AnimatedImage::Update() {
    if (download && download->Done()) {
        // Taking the download out of the member first means Loading() is already false in the
        // callback, which may call Load again.
        const std::unique_ptr<PictureDownload> arrived = std::move(download);
        const bool ok = arrived->picture() != nullptr;
        if (ok) Show(arrived->picture());
        else Log::Warning("picture " + Log::Redact(arrived->url()) + " not shown: " + arrived->error());
        // The callback may destroy this object; nothing below touches it.
        if (auto done = std::move(loaded)) {
            done(ok);
            return;
        }
    }
    if (!shown || !shown->Animated()) return;
    intoFrame += world().engine().clock().deltaTime;
    bool moved = false;
    // A long frame (a paused game resumed, a slow machine) skips frames rather than lagging.
    while (intoFrame >= shown->frames[current].seconds) {
        // The remainder carries over: with 0.1 s frames, 0.25 s moves two frames on and leaves
        // about 0.05 s.
        intoFrame -= shown->frames[current].seconds;
        current = (current + 1) % shown->frames.size();
        moved = true;
    }
    if (moved) Apply();
}

}  // namespace pw
