/*
 * Fills in a marker's number text and goal picture from the level number in the marker object's
 * name. The number is written once, at Start; the picture is worked out again on each enable by a
 * coroutine that reads the goal list, then the level text, and lets IconIndex choose. Where a step
 * yields nothing, the text or picture already there stays.
 */
#include "map/MapDecorations.h"

#include <nlohmann/json.hpp>

#include "core/LevelTextLoader.h"
#include "core/TargetObject.h"
#include "map/MapLevel.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"

void MapLevelNumber::Start() {
    pw::GameObject* parent = gameObject()->parent();
    pw::GameObject* marker = parent ? parent->parent() : nullptr;
    const int n = marker ? MapLevel::NumberInName(marker->name) : 0;
    if (auto* text = gameObject()->GetComponent<pw::Text>(); text && n > 0) text->text = std::to_string(n);
}

void MapTargetIcon::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    const auto found = f.find("targetSprite");
    if (found == f.end()) return;
    if (!found->is_array() || found->size() != 5) {
        ctx.Fail("MapTargetIcon: targetSprite is not a list of five picture names");
        return;
    }
    targetSprite.clear();
    // A non-string entry still fills its slot, so the pictures after it keep their indexes.
    for (const auto& s : *found) targetSprite.push_back(s.is_string() ? s.get<std::string>() : std::string());
}

void MapTargetIcon::OnEnable() { StartCoroutine(ShowIcon()); }

// A time limit outranks the goals, and without a list the level's own target decides. A single
// goal is used even if it is SCORE; among several the first other kind wins, so two SCORE goals
// give -1. The enum values serve directly as picture indexes.
int MapTargetIcon::IconIndex(Target levelTarget, LIMIT limit, const std::vector<Target>* goals) {
    if (limit == LIMIT::TIME) return 4;
    if (!goals) return static_cast<int>(levelTarget);
    if (goals->size() == 1) return static_cast<int>(goals->front());
    for (Target t : *goals)
        if (t != Target::SCORE) return static_cast<int>(t);
    return -1;
}

pw::Task MapTargetIcon::ShowIcon() {
    pw::GameObject* marker = gameObject()->parent();
    num = marker ? MapLevel::NumberInName(marker->name) : 0;
    if (num <= 0) co_return;
    const pw::Resources& resources = world().engine().resources();
    const std::string goalsPath = "Targets/Level" + std::to_string(num);
    std::optional<TargetLevel> goals;
    if (auto text = resources.Text(goalsPath)) {
        std::string why;
        goals = ParseTargetLevel(*text, goalsPath, why);
        if (!goals) pw::Log::Warning("map: no goal icon for level " + std::to_string(num) + ": " + why);
    }
    // The level text is read by the game's own loader, so a marker never claims a goal the
    // level would refuse to load with.
    const std::string levelPath = "Levels/" + std::to_string(num);
    auto levelText = resources.Text(levelPath);
    if (!levelText) co_return;
    LevelFields fields;
    const TargetLevel none;
    // Without a readable goal list the loader gets an empty one, while IconIndex gets null and
    // falls back on the level text's target.
    const LevelLoadResult read = ProcessGameDataFromString(*levelText, fields, goals ? &*goals : &none);
    if (!read.ok) {
        pw::Log::Warning("map: no goal icon: " + DescribeFailure(read, levelPath));
        co_return;
    }
    tar = fields.target;
    limitType = fields.limitType;
    std::vector<Target> kinds;
    if (goals)
        for (const TargetObject& t : goals->targets) kinds.push_back(t.type);
    const int index = IconIndex(tar, limitType, goals ? &kinds : nullptr);
    co_await Wait(0.1);
    auto* sprite = gameObject()->GetComponent<pw::SpriteRenderer>();
    if (sprite && index >= 0 && static_cast<size_t>(index) < targetSprite.size()) sprite->picture = targetSprite[static_cast<size_t>(index)];
}
