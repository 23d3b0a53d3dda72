#pragma once
// The goal display of the pop-up before a level ("PrePlay"): the level's ingredients or
// pieces to collect in one or two slots, its block layers, or the score to reach. It reads
// the level controller's goal fields when the panel opens; two slots asking for the same
// kind are merged into one. The level text can name at most two slots besides its block
// layers, so a goal of the level's goal list that none of those shows (a colour to collect
// on an ingredient level, a score to reach beside blocks) gets an entry of its own. When
// more than one kind of entry shows, all of them stand in one row, an even step apart, so
// no entry covers another.

#include <string>
#include <vector>

#include "platform/GameObject.h"

struct LevelFields;

class PrePlay : public pw::Component {
public:
    // Pictures by index: an ingredient's kind (1, 2), a collected piece's kind + 2 (3 to 8).
    std::vector<std::string> ingrediendSprites;
    float slot1X = -74.37f, slot2X = 50.1f;  // the two slots side by side
    float rowSpacing = 180;                   // between entry centres when entries share a row
    float rowWidth = 520;                     // a longer row closes up to fit this width
    std::string goalPrefab = "Prefabs/PrePlayGoal";  // an entry for a goal the slots do not show

    struct Layout {
        bool ingredients = false, blocks = false, score = false;
        bool slot1 = true, slot2 = true;
        float slot1X = 0, slot2X = 0, blocksX = 0, scoreX = 0;
        int sprite1 = -1, sprite2 = -1;  // indexes into ingrediendSprites; -1 keeps the picture
        std::vector<size_t> others;      // goals (indexes into targetObject) with an entry of their own
        std::vector<float> othersX;
    };
    // What the display shows for these fields, merging two slots of the same kind in them.
    static Layout Arrange(LevelFields& level, int targetBlocks, float slot1X, float slot2X, float rowSpacing = 180,
                          float rowWidth = 520);

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;

private:
    // Entries for the goals the slots, blocks and score leave out, made afresh each opening.
    void ShowOthers(const LevelFields& level, const Layout& layout);
    std::vector<pw::ObjectRef> otherEntries;  // made for the level shown last
};
