/*
 * Fills the continue offer each time it is enabled. OnEnable takes the price from the running
 * LevelManager, ShowBuy writes what buying costs and adds, and ShowMarks ticks or crosses the two
 * goal rows. The verdict comes from GoalsReached, which works from its arguments alone and needs
 * no panel. Panel parts are looked up by path at each showing, and those not found are skipped.
 */
#include "ui/PreFailed.h"

#include "core/LevelFields.h"
#include "level/LevelManager.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace {
void SetShown(pw::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

pw::Text* Label(pw::GameObject* panel, const std::string& path) {
    pw::GameObject* o = panel->Find(path);
    return o ? o->GetComponent<pw::Text>() : nullptr;
}

// Tick and cross are separate objects switched in opposition, so a row never shows both.
void Mark(pw::GameObject* panel, int row, bool done) {
    const std::string n = std::to_string(row);
    SetShown(panel->Find("Banner/Targets/TargetCheck" + n), done);
    SetShown(panel->Find("Banner/Targets/TargetUnCheck" + n), !done);
}
}  // namespace

PreFailed::Reached PreFailed::GoalsReached(const LevelFields& level, int score, int targetBlocks) {
    Reached out;
    // An exact score counts: with star1 at 500, 500 points tick row 2, and row 1 too on a score
    // level.
    out.oneStar = score >= level.star1;
    switch (level.target) {
        case Target::SCORE:
            out.goal = out.oneStar;
            break;
        case Target::COLLECT:
        case Target::INGREDIENT: {
            // Play counts these goals on the level's goal records; the two counts the level
            // text gives are what it asked for at the start and stay as they were.
            bool any = false, all = true;
            for (const TargetObject& t : level.targetObject) {
                if (t.type != level.target) continue;
                any = true;
                all = all && t.Done();
            }
            // With no record of the level's kind, `all` is true without having tested anything, so
            // `any` turns the question to the asked counts: {0, 0} is reached, {3, 0} is not.
            out.goal = any ? all : level.ingrCountTarget[0] <= 0 && level.ingrCountTarget[1] <= 0;
            break;
        }
        case Target::BLOCKS:
            out.goal = targetBlocks <= 0;
            break;
    }
    return out;
}

void PreFailed::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    FailedCost = pw::Fields::Int(f, "FailedCost", FailedCost);
    auto texts = [&](const char* key, std::vector<std::string>& into) {
        // Clearing first makes a repeated Configure replace the list instead of adding to it.
        into.clear();
        if (!f.contains(key)) return;
        if (!f[key].is_array()) {
            ctx.Fail(std::string("PreFailed: ") + key + " is not a list of texts");
            return;
        }
        for (const auto& p : f[key]) {
            if (p.is_string()) into.push_back(p.get<std::string>());
            else ctx.Fail(std::string("PreFailed: an entry of ") + key + " is not a text");
        }
    };
    texts("buyButtons", buyButtons);
    texts("goalNames", goalNames);
}

void PreFailed::OnEnable() {
    const LevelManager* level = LevelManager::THIS;
    if (!level) return;
    // The level's price overrides the configured one, and must be in place before ShowBuy prints
    // it.
    FailedCost = level->FailedCost;
    ShowBuy(*level);
    ShowMarks(*level);
}

void PreFailed::ShowBuy(const LevelManager& level) {
    pw::GameObject* panel = gameObject();
    if (pw::Text* price = Label(panel, "Buy/Price")) price->text = std::to_string(FailedCost);
    const bool time = level.limitType == LIMIT::TIME;
    const size_t kind = time ? 1 : 0;
    if (kind < buyButtons.size())
        if (pw::GameObject* icon = panel->Find("Buy/Icon"))
            if (auto* image = icon->GetComponent<pw::Image>()) image->picture = buyButtons[kind];
    // The label promises what continuing adds, so it follows the level's own amounts.
    if (pw::Text* extra = Label(panel, "Buy/Extra"))
        extra->text = "+" + std::to_string(time ? level.ExtraFailedSecs : level.ExtraFailedMoves);
}

void PreFailed::ShowMarks(const LevelManager& level) {
    const Reached reached = GoalsReached(level, LevelManager::Score, level.targetBlocks);
    Mark(gameObject(), 1, reached.goal);
    Mark(gameObject(), 2, reached.oneStar);
    // The enum's value is the index, so goalNames has to keep the order of Target.
    const size_t kind = static_cast<size_t>(level.target);
    if (kind < goalNames.size())
        if (pw::Text* name = Label(gameObject(), "Banner/Targets/Goal1")) name->text = goalNames[kind];
    // Row 1 shows the picture of the level's own goal, as the heads-up display does.
    for (const TargetObject& t : level.targetObject)
        if (t.type == level.target && !t.icon.empty()) {
            if (pw::GameObject* icon = gameObject()->Find("Banner/Targets/Icon1"))
                if (auto* image = icon->GetComponent<pw::Image>()) image->picture = t.icon;
            // The first matching record with a picture wins; those without one are passed over.
            break;
        }
}
