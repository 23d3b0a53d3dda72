/*
 * Lays out the goal pop-up in two stages: Arrange decides which entries are shown and where they
 * stand, and OnEnable applies that Layout to the scene. Arrange touches no scene object, but it
 * changes the level it is given when both slots name the same kind. Goals that the fixed entries
 * do not cover come back as indices into targetObject, and ShowOthers makes an entry from
 * goalPrefab for each, replacing those of the previous opening.
 */
#include "ui/PrePlay.h"

#include <algorithm>
#include <vector>

#include "core/LevelFields.h"
#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {
// Both slots name one kind: the first counts for both and the second goes.
template <class Kind>
void MergeSame(LevelFields& level, std::array<Kind, 2>& kinds) {
    // Needing both counts above zero makes the merge harmless to repeat: {3, 2} becomes {5, 0},
    // and the next opening finds nothing left to add.
    if (level.ingrCountTarget[0] < 1 || level.ingrCountTarget[1] < 1 || kinds[0] != kinds[1]) return;
    level.ingrCountTarget[0] += level.ingrCountTarget[1];
    level.ingrCountTarget[1] = 0;
    kinds[1] = Kind::None;
}

void SetShown(pw::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

PrePlay::Layout PrePlay::Arrange(LevelFields& level, int targetBlocks, float x1, float x2, float rowSpacing,
                                 float rowWidth) {
    Layout out;
    out.slot1X = x1;
    out.slot2X = x2;
    std::array<int32_t, 2>& counts = level.ingrCountTarget;
    if (counts[0] > 0 || counts[1] > 0) {
        out.ingredients = true;
        if (level.target == Target::INGREDIENT) {
            MergeSame(level, level.ingrTarget);
            out.sprite1 = static_cast<int>(level.ingrTarget[0]);
            out.sprite2 = static_cast<int>(level.ingrTarget[1]);
        } else if (level.target == Target::COLLECT) {
            MergeSame(level, level.collectItems);
            // Collect kinds use the same picture list as ingredient kinds, shifted by 2: kind
            // value 1 takes entry 3.
            out.sprite1 = static_cast<int>(level.collectItems[0]) + 2;
            out.sprite2 = static_cast<int>(level.collectItems[1]) + 2;
        }
        // One slot left stands in the middle.
        if (counts[0] == 0 && counts[1] >= 1) {
            out.slot1 = false;
            out.slot2X = 0;
        } else if (counts[0] >= 1 && counts[1] == 0) {
            // A merged pair ends here as well: {3, 2} has become {5, 0}, so the first slot stands
            // alone at 0.
            out.slot2 = false;
            out.slot1X = 0;
        }
    }
    // A level with layers to clear says so whatever else it asks; a level asking for nothing
    // to collect or clear asks for its score.
    if (targetBlocks >= 1) out.blocks = true;
    else if (counts[0] == 0 && counts[1] == 0) out.score = true;

    // A piece slot shows the colour kind + 1 of a collect goal.
    const auto inSlot = [&](int color) {
        // A hidden slot does not answer for a colour: a goal of color 2 is covered only when a
        // visible slot holds kind value 3.
        return (out.slot1 && static_cast<int>(level.collectItems[0]) == color + 1) ||
               (out.slot2 && static_cast<int>(level.collectItems[1]) == color + 1);
    };
    for (size_t i = 0; i < level.targetObject.size(); ++i) {
        const TargetObject& goal = level.targetObject[i];
        bool shown = false;
        switch (goal.type) {
            case Target::SCORE: shown = out.score; break;
            case Target::BLOCKS: shown = out.blocks; break;
            case Target::INGREDIENT: shown = out.ingredients && level.target == Target::INGREDIENT; break;
            case Target::COLLECT: shown = out.ingredients && level.target == Target::COLLECT && inSlot(goal.color); break;
        }
        // A score goal on a level with layers to clear lands here, because blocks was chosen over
        // score above.
        if (!shown) out.others.push_back(i);
    }
    // Sized before `row` takes addresses into it; growing othersX after that would leave those
    // pointers dangling.
    out.othersX.assign(out.others.size(), 0);

    // Entries sharing the middle of the panel stand side by side, where they read as the
    // level's goals instead of one picture under two counts.
    std::vector<float*> row;
    if (out.ingredients && out.slot1) row.push_back(&out.slot1X);
    if (out.ingredients && out.slot2) row.push_back(&out.slot2X);
    const size_t slots = row.size();
    if (out.blocks) row.push_back(&out.blocksX);
    if (out.score) row.push_back(&out.scoreX);
    for (float& x : out.othersX) row.push_back(&x);
    // Two slots alone keep slot1X and slot2X, and a single entry keeps its own place; only company
    // beyond the slots spreads the row.
    if (row.size() > slots && row.size() > 1) {
        // The step shrinks when the row would outgrow its width: four entries with spacing 200 and
        // width 600 get a step of 150 and stand at -225, -75, 75 and 225, centred on 0.
        const float step = std::min(rowSpacing, rowWidth / static_cast<float>(row.size()));
        const float first = -static_cast<float>(row.size() - 1) * step / 2;
        for (size_t i = 0; i < row.size(); ++i) *row[i] = first + static_cast<float>(i) * step;
    }
    return out;
}

void PrePlay::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    slot1X = pw::Fields::Float(f, "slot1X", slot1X);
    slot2X = pw::Fields::Float(f, "slot2X", slot2X);
    rowSpacing = pw::Fields::Float(f, "rowSpacing", rowSpacing);
    rowWidth = pw::Fields::Float(f, "rowWidth", rowWidth);
    goalPrefab = pw::Fields::String(f, "goalPrefab", goalPrefab);
    if (!f.contains("ingrediendSprites")) return;
    if (!f["ingrediendSprites"].is_array()) {
        ctx.Fail("PrePlay: ingrediendSprites is not a list of picture names");
        return;
    }
    for (const auto& p : f["ingrediendSprites"]) {
        if (p.is_string()) ingrediendSprites.push_back(p.get<std::string>());
        else ctx.Fail("PrePlay: an entry of ingrediendSprites is not a picture name");
    }
}

void PrePlay::OnEnable() {
    LevelManager* level = LevelManager::THIS;
    // Arrange would merge counts in place, so it must not run on a level that is not loaded yet.
    if (!level || !level->levelLoaded) return;
    pw::GameObject* blocks = level->blocksObject.get();
    pw::GameObject* ingr = level->ingrObject.get();
    pw::GameObject* score = level->scoreTargetObject.get();
    // The running level itself is passed, so a merged sum is also what a TargetIngr1 counter then
    // reads.
    const Layout layout = Arrange(*level, level->targetBlocks, slot1X, slot2X, rowSpacing, rowWidth);

    SetShown(blocks, layout.blocks);
    if (blocks) blocks->rect.anchoredPosition.x = layout.blocksX;
    if (score) score->rect.anchoredPosition.x = layout.scoreX;
    ShowOthers(*level, layout);
    SetShown(score, layout.score);
    SetShown(ingr, layout.ingredients);
    // The extra entries are already made by now, so a screen without ingrObject still gets them.
    if (!ingr) return;
    const auto slot = [&](const char* name, bool shown, float x, int sprite) {
        pw::GameObject* o = ingr->Find(name);
        if (!o) return;
        o->SetActive(shown);
        o->rect.anchoredPosition.x = x;
        // An index outside the list leaves the picture as it was, while the slot is still shown
        // and placed.
        if (sprite < 0 || sprite >= static_cast<int>(ingrediendSprites.size())) return;
        if (pw::GameObject* picture = o->Find("Image"))
            if (auto* image = picture->GetComponent<pw::Image>()) image->picture = ingrediendSprites[static_cast<size_t>(sprite)];
    };
    slot("Ingr1", layout.slot1, layout.slot1X, layout.sprite1);
    slot("Ingr2", layout.slot2, layout.slot2X, layout.sprite2);
}

void PrePlay::ShowOthers(const LevelFields& level, const Layout& layout) {
    // Entries made for the last opening go first, or each reopening would add another set. This
    // comes before the search for Goals, so they go even when no new ones can be made.
    for (const pw::ObjectRef& o : otherEntries)
        if (pw::GameObject* g = o.get()) world().Destroy(g);
    otherEntries.clear();
    pw::GameObject* goals = gameObject()->Find("Goals");
    if (!goals) return;
    for (size_t k = 0; k < layout.others.size(); ++k) {
        // `others` and `othersX` run in parallel: position k belongs to the goal whose index is
        // others[k].
        const TargetObject& goal = level.targetObject[layout.others[k]];
        pw::GameObject* entry = world().Instantiate(goalPrefab, goals);
        if (!entry) {
            pw::Log::Error("goal pop-up: entry template " + goalPrefab + " is missing");
            // Every entry uses the same template, so there is no point in trying the remaining
            // goals.
            return;
        }
        entry->rect.anchoredPosition.x = layout.othersX[k];
        if (pw::GameObject* picture = entry->Find("Image"))
            if (auto* image = picture->GetComponent<pw::Image>()) image->picture = goal.icon;
        if (pw::GameObject* count = entry->Find("Count"))
            if (auto* text = count->GetComponent<pw::Text>()) text->text = std::to_string(goal.targetCount);
        otherEntries.emplace_back(entry);
    }
}
