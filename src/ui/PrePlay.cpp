#include "ui/PrePlay.h"

#include <vector>

#include "core/LevelFields.h"
#include "level/LevelManager.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace {
// Both slots name one kind: the first counts for both and the second goes.
template <class Kind>
void MergeSame(LevelFields& level, std::array<Kind, 2>& kinds) {
    if (level.ingrCountTarget[0] < 1 || level.ingrCountTarget[1] < 1 || kinds[0] != kinds[1]) return;
    level.ingrCountTarget[0] += level.ingrCountTarget[1];
    level.ingrCountTarget[1] = 0;
    kinds[1] = Kind::None;
}

void SetShown(pw::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

PrePlay::Layout PrePlay::Arrange(LevelFields& level, int targetBlocks, float x1, float x2, float rowSpacing) {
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
            out.sprite1 = static_cast<int>(level.collectItems[0]) + 2;
            out.sprite2 = static_cast<int>(level.collectItems[1]) + 2;
        }
        // One slot left stands in the middle.
        if (counts[0] == 0 && counts[1] >= 1) {
            out.slot1 = false;
            out.slot2X = 0;
        } else if (counts[0] >= 1 && counts[1] == 0) {
            out.slot2 = false;
            out.slot1X = 0;
        }
    }
    // A level with layers to clear says so whatever else it asks; a level asking for nothing
    // to collect or clear asks for its score.
    if (targetBlocks >= 1) out.blocks = true;
    else if (counts[0] == 0 && counts[1] == 0) out.score = true;
    // The block goal and the slots share the middle of the panel; side by side they read as
    // the level's goals instead of one picture under two counts.
    if (out.blocks && out.ingredients) {
        std::vector<float*> row;
        if (out.slot1) row.push_back(&out.slot1X);
        if (out.slot2) row.push_back(&out.slot2X);
        row.push_back(&out.blocksX);
        const float first = -static_cast<float>(row.size() - 1) * rowSpacing / 2;
        for (size_t i = 0; i < row.size(); ++i) *row[i] = first + static_cast<float>(i) * rowSpacing;
    }
    return out;
}

void PrePlay::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    slot1X = pw::Fields::Float(f, "slot1X", slot1X);
    slot2X = pw::Fields::Float(f, "slot2X", slot2X);
    rowSpacing = pw::Fields::Float(f, "rowSpacing", rowSpacing);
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
    if (!level || !level->levelLoaded) return;
    pw::GameObject* blocks = level->blocksObject.get();
    pw::GameObject* ingr = level->ingrObject.get();
    pw::GameObject* score = level->scoreTargetObject.get();
    const Layout layout = Arrange(*level, level->targetBlocks, slot1X, slot2X, rowSpacing);

    SetShown(blocks, layout.blocks);
    if (blocks) blocks->rect.anchoredPosition.x = layout.blocksX;
    SetShown(score, layout.score);
    SetShown(ingr, layout.ingredients);
    if (!ingr) return;
    const auto slot = [&](const char* name, bool shown, float x, int sprite) {
        pw::GameObject* o = ingr->Find(name);
        if (!o) return;
        o->SetActive(shown);
        o->rect.anchoredPosition.x = x;
        if (sprite < 0 || sprite >= static_cast<int>(ingrediendSprites.size())) return;
        if (pw::GameObject* picture = o->Find("Image"))
            if (auto* image = picture->GetComponent<pw::Image>()) image->picture = ingrediendSprites[static_cast<size_t>(sprite)];
    };
    slot("Ingr1", layout.slot1, layout.slot1X, layout.sprite1);
    slot("Ingr2", layout.slot2, layout.slot2X, layout.sprite2);
}
