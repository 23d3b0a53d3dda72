/*
 * Builds a row of goal icons, one for each entry of LevelManager's targetObject, and rebuilds it
 * for every level entered while enabled. ShowTargets clears the old icons first, so repeated calls
 * do not pile up. Each icon learns its goal's index, and the goal gets a weak pointer back to the
 * icon's object.
 */
#include "ui/TargetsGroup.h"

#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/World.h"
#include "ui/TargetIcon.h"

void TargetsGroup::Configure(const nlohmann::json& f, pw::LoadContext&) {
    iconPrefab = pw::Fields::String(f, "iconPrefab", iconPrefab);
    spacing = pw::Fields::Float(f, "spacing", spacing);
}

void TargetsGroup::OnEnable() {
    // The goals arrive with the level, after the screen is up: every level entered rebuilds.
    entered = LevelManager::OnEnterGame.Add([this] { ShowTargets(); });
    ShowTargets();
}

void TargetsGroup::OnDisable() {
    entered = {};
    Clear();
}

void TargetsGroup::Clear() {
    for (const pw::Ref<TargetIcon>& icon : TargetIcons)
        if (TargetIcon* i = icon.get()) world().Destroy(i->gameObject());
    TargetIcons.clear();
}

void TargetsGroup::ShowTargets() {
    Clear();
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    const int n = static_cast<int>(lm->targetObject.size());
    for (int i = 0; i < n; ++i) {
        pw::GameObject* obj = world().Instantiate(iconPrefab, gameObject());
        TargetIcon* icon = obj ? obj->GetComponent<TargetIcon>() : nullptr;
        if (!icon) {
            pw::Log::Error("goal icon template " + iconPrefab + " is missing or has no TargetIcon");
            // The icons share one template, so the loop stops here and does not repeat the error
            // for the remaining goals.
            if (obj) world().Destroy(obj);
            return;
        }
        // Centres the row on x = 0: three icons stand at -1, 0 and 1 times spacing, two at -0.5
        // and 0.5.
        obj->rect.anchoredPosition = {(static_cast<float>(i) - static_cast<float>(n - 1) / 2) * spacing, 0};
        icon->SetTarget(i);
        TargetIcons.emplace_back(icon);
        lm->targetObject[static_cast<size_t>(i)].guiObj = obj->weak_from_this();
    }
}
