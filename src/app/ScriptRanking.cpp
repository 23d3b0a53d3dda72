/*
 * Reports the leaderboard as its widgets show it, not from the scores behind them.
 * ScriptDumpRanking finds the upload counter and the panel by their paths in the scene, then has
 * Row turn each of the panel's items into an object. A missing component gives null, and a missing
 * text or picture gives an empty string.
 */
#include "app/ScriptRanking.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "ui/Leaderboard.h"
#include "ui/ScoreControl.h"
#include "ui/ScoreItem.h"

namespace {

std::string TextOf(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    const auto* text = o ? o->GetComponent<pw::Text>() : nullptr;
    return text ? text->text : std::string();
}

std::string PictureOf(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    const auto* image = o ? o->GetComponent<pw::Image>() : nullptr;
    return image ? image->picture : std::string();
}

bool Shown(const pw::ObjectRef& ref) {
    const pw::GameObject* o = ref.get();
    return o && o->activeInHierarchy();
}

// The place is read from whichever group is shown, the medal one first if both are. With numberwin
// "1" and grouWin shown, place is "1" and medal names its picture; with only grouLose shown, place
// comes from numberlose and medal is null; with neither, place is empty.
nlohmann::json Row(const ScoreItem& item) {
    const bool medal = Shown(item.grouWin);
    const bool plain = Shown(item.grouLose);
    nlohmann::json place = medal ? TextOf(item.numberwin) : plain ? TextOf(item.numberlose) : std::string();
    return {{"place", place},
            {"medal", medal ? nlohmann::json(PictureOf(item.imag)) : nlohmann::json()},
            {"name", TextOf(item.nameUser)},
            {"score", TextOf(item.score)},
            {"frame", PictureOf(item.boder)},
            {"profileFrame", PictureOf(item.profile)},
            {"picture", PictureOf(item.imageProfile)},
            {"visible", item.gameObject()->localScale.x > 0}};
}

}  // namespace

nlohmann::json ScriptDumpRanking(pw::Engine& engine) {
    nlohmann::json d = nlohmann::json::object();
    pw::World& world = engine.world();
    const pw::GameObject* holder = world.FindPath("CanvasGlobal/MenuComplete");
    const auto* upload = holder ? holder->GetComponent<ScoreControl>() : nullptr;
    d["uploads"] = upload ? nlohmann::json(upload->uploads) : nlohmann::json();
    const pw::GameObject* o = world.FindPath("CanvasGlobal/Leaderboard");
    // A destroyed panel object can still be found by its path, so it is ruled out here and
    // reported like a missing one.
    const auto* panel = o && !o->destroyed() ? o->GetComponent<Leaderboard>() : nullptr;
    if (!panel) {
        d["panel"] = nullptr;
        return d;
    }
    nlohmann::json rows = nlohmann::json::array();
    // Rows are dumped in the panel's own order, including those scaled to nothing, which carry
    // "visible" false.
    for (const ScoreItem* item : panel->Rows()) rows.push_back(Row(*item));
    d["panel"] = {{"home", panel->isHome}, {"refresh", panel->RefreshUsable()}, {"rows", std::move(rows)}};
    return d;
}
