/*
 * Reads the state of the service's content out of the live scene and changes nothing.
 * ScriptDumpContent finds components by walking the object tree from the world's root, except for
 * the solid-block pictures, which it reaches through a static pointer. Picture names go through
 * PictureName, so that two runs with the same content give the same dump.
 */
#include "app/ScriptContent.h"

#include <functional>

#include "online/AdvertControl.h"
#include "online/CheckVersion.h"
#include "online/GetBackground.h"
#include "online/SoidBlockControl.h"
#include "online/TermOfService.h"
#include "online/WebApi.h"
#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Picture.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

namespace {

// A picture the service sent is named by a number that changes from run to run: the dump
// says "service" for it.
nlohmann::json PictureName(const std::string& name) {
    return pw::PictureNames::IsDecoded(name) ? nlohmann::json("service") : nlohmann::json(name);
}

// Searches depth first, an object before its children, and returns the first match or null. A
// match on a destroyed object is passed over, but its children are still searched. Hidden objects
// do match, so callers test for visibility themselves.
template <class T>
T* FindComponent(pw::GameObject& root) {
    if (auto* c = root.GetComponent<T>(); c && !root.destroyed()) return c;
    for (const auto& child : root.children())
        if (T* c = FindComponent<T>(*child)) return c;
    return nullptr;
}

// Unlike FindComponent this leaves out objects that are not active in the hierarchy, so a pop-up
// that exists but is hidden does not count. An object adds at most 1.
template <class T>
int CountComponents(const pw::GameObject& root) {
    int n = root.GetComponent<T>() && !root.destroyed() && root.activeInHierarchy() ? 1 : 0;
    for (const auto& child : root.children()) n += CountComponents<T>(*child);
    return n;
}

}  // namespace

nlohmann::json ScriptDumpContent(pw::Engine& engine) {
    nlohmann::json d = nlohmann::json::object();
    pw::GameObject& root = *engine.world().root();
    // With no such component the "version" key is left out altogether. With one, a version not yet
    // known is null, while a missing label gives an empty string.
    if (auto* check = FindComponent<online::CheckVersion>(root)) {
        const pw::GameObject* label = check->versionText.get();
        const auto* text = label ? label->GetComponent<pw::Text>() : nullptr;
        const pw::GameObject* popup = check->popup.get();
        d["version"] = {{"label", text ? text->text : std::string()},
                        {"prompt", popup && popup->activeInHierarchy()},
                        {"installed", check->currentVersion ? nlohmann::json(online::VersionText(*check->currentVersion)) : nlohmann::json()},
                        {"server", check->serverVersion ? nlohmann::json(online::VersionText(*check->serverVersion)) : nlohmann::json()}};
    }
    if (auto* background = FindComponent<online::GetBackground>(root)) {
        const pw::GameObject* bg = background->bg.get();
        const auto* sprite = bg ? bg->GetComponent<pw::SpriteRenderer>() : nullptr;
        d["background"] = {{"fromService", background->FromService()},
                           {"picture", sprite ? PictureName(sprite->picture) : nlohmann::json()}};
    }
    if (const online::SoidBlockControl* sb = online::SoidBlockControl::sb)
        d["solidBlock"] = {{"piece", PictureName(sb->solidBlockSpr.picture)}, {"product", PictureName(sb->productPre.picture)}};
    // The advert's key is present either way: null says there is no advert control, and an object
    // with "shown" false says there is one that is not showing.
    if (auto* advert = FindComponent<online::AdvertControl>(root)) {
        const pw::GameObject* picture = advert->gifImage.get();
        const auto* player = picture ? picture->GetComponent<pw::AnimatedImage>() : nullptr;
        const pw::GameObject* loading = advert->loading.get();
        d["advert"] = {{"shown", advert->Shown()},
                       {"loading", loading && loading->activeInHierarchy()},
                       {"animated", player && player->picture() && player->picture()->Animated()},
                       {"frame", player ? player->frame() : 0},
                       {"link", advert->url}};
    } else {
        d["advert"] = nullptr;
    }
    d["terms"] = CountComponents<online::TermOfService>(root);
    d["termStored"] = engine.settings().HasKey(online::Keys::Term);
    return d;
}
