/*
 * Pages through a configured list of boost descriptions, one entry at a time. Configure fills the
 * list, and the index current picks the entry that Show copies into the panel's labels and
 * picture. Step and SetBoost both work by moving that index and calling Show again. Open is the
 * way in from other panels: it finds the panel in the scene, selects the entry and then activates
 * it.
 */
#include "ui/BoostInfo.h"

#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "sound/SoundBase.h"
#include "ui/GemsShop.h"

void BoostInfo::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    boosts.clear();
    const auto list = f.find("boosts");
    if (list == f.end()) return;
    if (!list->is_array()) {
        ctx.Fail("BoostInfo: boosts must be a list");
        return;
    }
    // A bad entry is reported and left out, so the good ones close up and keep their listed order,
    // which is the order Step follows.
    for (const nlohmann::json& e : *list) {
        if (!e.is_object()) {
            ctx.Fail("BoostInfo: each of boosts must be an object");
            continue;
        }
        Entry entry;
        const std::string type = pw::Fields::String(e, "type");
        const std::optional<BoostType> kind = ParseBoostType(type);
        if (!kind || *kind == BoostType::None) {
            ctx.Fail("BoostInfo: \"" + type + "\" is not a boost");
            continue;
        }
        entry.type = *kind;
        entry.name = pw::Fields::String(e, "name");
        entry.icon = pw::Fields::String(e, "icon");
        entry.text = pw::Fields::String(e, "text");
        boosts.push_back(std::move(entry));
    }
}

// Start does not reset current, so an entry chosen by SetBoost before the first frame stays on
// show.
void BoostInfo::Start() {
    auto click = [] {
        if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    };
    OnShopButton(gameObject(), "Image/Prev", [this, click] { click(); Step(-1); });
    OnShopButton(gameObject(), "Image/Next", [this, click] { click(); Step(1); });
    Show();
}

// The loop runs to the end, so if a kind is listed twice the later entry is shown.
void BoostInfo::SetBoost(BoostType kind) {
    for (size_t i = 0; i < boosts.size(); ++i)
        if (boosts[i].type == kind) current = i;
    Show();
}

void BoostInfo::Step(int by) {
    if (boosts.empty()) return;
    const int n = static_cast<int>(boosts.size());
    // Adding n keeps a step back from going negative, as % keeps the sign in C++. With 3 entries,
    // from 0 by -1: -1 % 3 is -1, plus 3 is 2, the last entry.
    current = static_cast<size_t>(((static_cast<int>(current) + by) % n + n) % n);
    Show();
}

BoostType BoostInfo::shown() const { return current < boosts.size() ? boosts[current].type : BoostType::None; }

void BoostInfo::Show() {
    if (current >= boosts.size()) return;
    const Entry& e = boosts[current];
    auto set = [this](const char* path, const std::string& value) {
        if (pw::GameObject* o = gameObject()->Find(path))
            if (auto* text = o->GetComponent<pw::Text>()) text->text = value;
    };
    set("Image/Name", e.name);
    set("Image/Description", e.text);
    if (pw::GameObject* o = gameObject()->Find("Image/Icon"))
        if (auto* image = o->GetComponent<pw::Image>()) image->picture = e.icon;
}

BoostInfo* BoostInfo::Open(pw::World& world, BoostType kind) {
    pw::GameObject* panel = world.FindPath("CanvasGlobal/BoostInfo");
    BoostInfo* info = panel ? panel->GetComponent<BoostInfo>() : nullptr;
    if (!info) {
        pw::Log::Warning("no panel BoostInfo in this scene");
        return nullptr;
    }
    // The entry is filled in first, so the panel does not appear with the previous boost's text.
    info->SetBoost(kind);
    panel->SetActive(true);
    return info;
}
