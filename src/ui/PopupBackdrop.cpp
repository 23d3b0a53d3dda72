/*
 * Shades the screen while the panels canvas has an active child that `ignore` does not name.
 * LateUpdate rescans the children only when the world's change count has moved, and touches the
 * shade only when the answer differs from `shading`. Start hides the shade so that it agrees with
 * `shading`, which begins false.
 */
#include "ui/PopupBackdrop.h"

#include <algorithm>

#include "platform/Prefab.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "platform/World.h"

void PopupBackdrop::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    fadeTime = pw::Fields::Float(f, "fadeTime", fadeTime);
    auto ref = [&](const char* key, pw::ObjectRef& into) {
        if (f.contains(key) && f[key].is_string())
            ctx.Reference(f[key].get<std::string>(), [&into](pw::GameObject* o) { into = pw::ObjectRef(o); });
        else
            ctx.Fail(std::string("PopupBackdrop: ") + key + " must name an object");
    };
    ref("panels", panels);
    ref("dim", dim);
    if (f.contains("ignore")) {
        if (!f["ignore"].is_array()) {
            ctx.Fail("PopupBackdrop: ignore is not a list of panel names");
            return;
        }
        for (const auto& n : f["ignore"])
            if (n.is_string()) ignore.push_back(n.get<std::string>());
            else ctx.Fail("PopupBackdrop: an entry of ignore is not a panel name");
    }
}

void PopupBackdrop::Start() {
    if (pw::GameObject* d = dim.get()) d->SetActive(false);
}

void PopupBackdrop::LateUpdate() {
    const uint64_t changes = world().shownChanges();
    // `looked` forces the first scan: a world whose count is still 0 would otherwise match the
    // initial seenChanges and leave an open panel unshaded.
    if (looked && changes == seenChanges) return;
    looked = true;
    seenChanges = changes;
    pw::GameObject* d = dim.get();
    if (!d) return;
    // Pop-ups made from templates while the scene runs (the terms of service, an
    // advertisement) shade the screen as the scene's own panels do.
    bool open = false;
    if (pw::GameObject* canvas = panels.get())
        for (const auto& child : canvas->children())
            if (child->activeSelf() && !child->destroyed() &&
                std::find(ignore.begin(), ignore.end(), child->name) == ignore.end()) {
                open = true;
                break;
            }
    // A second panel opening over the first does not restart the fade.
    if (open == shading) return;
    shading = open;
    pw::Tweens& tweens = world().tweens();
    // A fade still running from the last opening must not go on changing the alpha alongside a new
    // one.
    tweens.Kill(d);
    if (open) {
        d->SetActive(true);
        if (auto* group = d->GetComponent<pw::CanvasGroup>()) group->alpha = 0;
        // Pop-ups open over a paused game too.
        tweens.Start(d, {pw::TweenProperty::GroupAlpha, {1, 1, 1}, fadeTime, 0, pw::Ease::OutQuad, true, {}});
    } else {
        d->SetActive(false);
    }
}
