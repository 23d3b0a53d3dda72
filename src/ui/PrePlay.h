#pragma once
// The goal display of the pop-up before a level ("PrePlay"): the level's ingredients or
// pieces to collect in one or two slots, its block layers, or the score to reach. It reads
// the level controller's goal fields when the panel opens; two slots asking for the same
// kind are merged into one. When the block goal shows beside the slots, all of them stand in
// one row, an even step apart, so no entry covers another.

#include <string>
#include <vector>

#include "platform/GameObject.h"

struct LevelFields;

class PrePlay : public pw::Component {
public:
    // Pictures by index: an ingredient's kind (1, 2), a collected piece's kind + 2 (3 to 8).
    std::vector<std::string> ingrediendSprites;
    float slot1X = -74.37f, slot2X = 50.1f;  // the two slots side by side
    float rowSpacing = 170;                   // between entry centres when the block goal joins them

    struct Layout {
        bool ingredients = false, blocks = false, score = false;
        bool slot1 = true, slot2 = true;
        float slot1X = 0, slot2X = 0, blocksX = 0;
        int sprite1 = -1, sprite2 = -1;  // indexes into ingrediendSprites; -1 keeps the picture
    };
    // What the display shows for these fields, merging two slots of the same kind in them.
    static Layout Arrange(LevelFields& level, int targetBlocks, float slot1X, float slot2X, float rowSpacing = 170);

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void OnEnable() override;
};
