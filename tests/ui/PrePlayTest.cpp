/*
 * Checks how a level's goals are laid out before play. The first three tests feed hand-made
 * LevelFields to PrePlay::Arrange, which returns a Layout of flags, positions and sprite numbers
 * and also writes merged slots back into the level. The last two start levels in a GameScene and
 * read the entries from the objects under Canvas/PrePlay. An error in the arithmetic therefore
 * shows in the first group, and one in how the pop-up is filled shows in the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GameScene.h"
#include "core/LevelFields.h"
#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "ui/PrePlay.h"

namespace {

// The places of the two slots when both are shown, passed to Arrange as arguments. They are not
// symmetric around 0, so slots that changed places would be noticed.
constexpr float kX1 = -74.37f, kX2 = 50.1f;

TEST(PrePlayTest, SlotsOfOneKindMergeAndALoneSlotStandsInTheMiddle) {
    struct Case {
        const char* what;
        Target target;
        int kind1, kind2, count1, count2, blocks;
        // what shows, the counts and slots after
        bool ingredients, blocksShown, score;
        // Two slots of one kind are added up in the first: 5 and 3 become 8 and 0. Slots of
        // different kinds keep their counts.
        int after1, after2;
        // On score and block levels both flags stay true and the places stay as given. It is the
        // ingredients flag, false there, that says the slots are not in use.
        bool slot1, slot2;
        float x1, x2;
        // A piece kind k gives sprite k + 2, so kinds 1 and 4 give 3 and 6, while an ingredient
        // kind k gives sprite k. A merge empties the second kind, which then gives 2 for pieces
        // and 0 for ingredients. Levels without slots leave both at -1.
        int sprite1, sprite2;
    } cases[] = {
        {"collect two of a kind", Target::COLLECT, 2, 2, 5, 3, 0, true, false, false, 8, 0, true, false, 0, kX2, 4, 2},
        {"collect two kinds", Target::COLLECT, 1, 4, 15, 15, 0, true, false, false, 15, 15, true, true, kX1, kX2, 3, 6},
        {"one ingredient", Target::INGREDIENT, 1, 0, 2, 0, 0, true, false, false, 2, 0, true, false, 0, kX2, 1, 0},
        {"only the second slot", Target::INGREDIENT, 0, 2, 0, 3, 0, true, false, false, 0, 3, false, true, kX1, 0, 0, 2},
        {"one ingredient twice", Target::INGREDIENT, 2, 2, 1, 1, 0, true, false, false, 2, 0, true, false, 0, kX2, 2, 0},
        {"score", Target::SCORE, 0, 0, 0, 0, 0, false, false, true, 0, 0, true, true, kX1, kX2, -1, -1},
        {"blocks", Target::BLOCKS, 0, 0, 0, 0, 12, false, true, false, 0, 0, true, true, kX1, kX2, -1, -1},
    };
    for (const Case& c : cases) {
        LevelFields level;
        level.target = c.target;
        level.ingrCountTarget = {c.count1, c.count2};
        // The kinds go into the list that belongs to the target: collectItems on a collect level,
        // ingrTarget on the others.
        if (c.target == Target::COLLECT)
            level.collectItems = {static_cast<CollectItems>(c.kind1), static_cast<CollectItems>(c.kind2)};
        else
            level.ingrTarget = {static_cast<Ingredients>(c.kind1), static_cast<Ingredients>(c.kind2)};
        const PrePlay::Layout l = PrePlay::Arrange(level, c.blocks, kX1, kX2);
        EXPECT_EQ(l.ingredients, c.ingredients) << c.what;
        EXPECT_EQ(l.blocks, c.blocksShown) << c.what;
        EXPECT_EQ(l.score, c.score) << c.what;
        // Arrange changes the level it is given, so the merged counts are read from the level and
        // not from the layout.
        EXPECT_EQ(level.ingrCountTarget[0], c.after1) << c.what;
        EXPECT_EQ(level.ingrCountTarget[1], c.after2) << c.what;
        EXPECT_EQ(l.slot1, c.slot1) << c.what;
        EXPECT_EQ(l.slot2, c.slot2) << c.what;
        EXPECT_FLOAT_EQ(l.slot1X, c.x1) << c.what;
        EXPECT_FLOAT_EQ(l.slot2X, c.x2) << c.what;
        EXPECT_EQ(l.sprite1, c.sprite1) << c.what;
        EXPECT_EQ(l.sprite2, c.sprite2) << c.what;
    }
    LevelFields merged;
    merged.target = Target::COLLECT;
    merged.ingrCountTarget = {5, 3};
    merged.collectItems = {CollectItems::Item2, CollectItems::Item2};
    PrePlay::Arrange(merged, 0, kX1, kX2);
    EXPECT_EQ(merged.collectItems[1], CollectItems::None) << "the merged slot's kind is cleared";
}

// A level that asks for block layers besides pieces shows every entry in one row, centred,
// whatever slots are left after merging.
TEST(PrePlayTest, TheBlockGoalStandsInARowWithTheSlots) {
    // Entries stand one step apart around 0, so two stand at -85 and 85 and three at -170, 0 and
    // 170. A hidden or merged slot takes no place in the row.
    constexpr float kStep = 170;
    struct Case {
        const char* what;
        Target target;
        int kind1, kind2, count1, count2;
        bool slot1, slot2;
        float x1, x2, blocksX;  // the x of a hidden slot is not looked at
    } cases[] = {
        {"one ingredient", Target::INGREDIENT, 1, 0, 6, 0, true, false, -kStep / 2, 0, kStep / 2},
        {"two colours", Target::COLLECT, 1, 3, 105, 105, true, true, -kStep, 0, kStep},
        {"only the second slot", Target::INGREDIENT, 0, 2, 0, 3, false, true, 0, -kStep / 2, kStep / 2},
        {"two slots of a kind merged", Target::COLLECT, 2, 2, 5, 3, true, false, -kStep / 2, 0, kStep / 2},
    };
    for (const Case& c : cases) {
        LevelFields level;
        level.target = c.target;
        level.ingrCountTarget = {c.count1, c.count2};
        if (c.target == Target::COLLECT)
            level.collectItems = {static_cast<CollectItems>(c.kind1), static_cast<CollectItems>(c.kind2)};
        else
            level.ingrTarget = {static_cast<Ingredients>(c.kind1), static_cast<Ingredients>(c.kind2)};
        // The 40 block layers bring in the block entry although the level's target is of another
        // kind. The last argument is the step between entries.
        const PrePlay::Layout l = PrePlay::Arrange(level, 40, kX1, kX2, kStep);
        ASSERT_TRUE(l.ingredients && l.blocks) << c.what;
        EXPECT_FALSE(l.score) << c.what;
        EXPECT_EQ(l.slot1, c.slot1) << c.what;
        EXPECT_EQ(l.slot2, c.slot2) << c.what;
        if (c.slot1) {
            EXPECT_FLOAT_EQ(l.slot1X, c.x1) << c.what;
        }
        if (c.slot2) {
            EXPECT_FLOAT_EQ(l.slot2X, c.x2) << c.what;
        }
        EXPECT_FLOAT_EQ(l.blocksX, c.blocksX) << c.what;
    }
}

// The level text names at most two slots; goals of the goal list that neither they, the
// blocks nor the score show get entries of their own, in the row after the others.
TEST(PrePlayTest, GoalsTheSlotsDoNotShowGetEntriesOfTheirOwn) {
    // The colour counts from 0 while the slot kinds count from 1, so a goal of colour 3 belongs to
    // a slot of kind 4. No check here reads the target count.
    const auto goal = [](Target type, int color = 0) {
        TargetObject g;
        g.type = type;
        g.color = color;
        g.targetCount = 9;
        return g;
    };
    // Three entries at 180 apart would pass the row's 520 units: they close up to a third each.
    constexpr float kThird = 520.0f / 3;
    struct Case {
        const char* what;
        Target target;
        int kind1, kind2, count1, count2, blocks;
        TargetList goals;
        // Indices into goals, not colours. In "a third colour" the slots of kinds 1 and 4 cover
        // colours 0 and 3, which leaves index 2, the goal of colour 1. Two goals of the same
        // colour are both covered by one merged slot, so nothing is left over.
        std::vector<size_t> others;
        // Two entries fit at the full step of 180 and stand at -90 and 90. Four would need 720
        // units, so they get 520 / 4 = 130 each and stand at -195, -65, 65 and 195.
        std::vector<float> xs;  // every shown entry left to right: slots, blocks, score, others
    } cases[] = {
        {"a colour on an ingredient level", Target::INGREDIENT, 1, 0, 6, 0, 0,
         {goal(Target::INGREDIENT), goal(Target::COLLECT, 3)}, {1}, {-90, 90}},
        {"a third colour", Target::COLLECT, 1, 4, 9, 9, 0,
         {goal(Target::COLLECT, 0), goal(Target::COLLECT, 3), goal(Target::COLLECT, 1)}, {2}, {-kThird, 0, kThird}},
        {"a colour and a score beside blocks", Target::BLOCKS, 0, 0, 0, 0, 12,
         {goal(Target::BLOCKS), goal(Target::COLLECT, 0), goal(Target::SCORE)}, {1, 2}, {-kThird, 0, kThird}},
        {"everything the slots show", Target::COLLECT, 2, 2, 5, 3, 0,
         {goal(Target::COLLECT, 1), goal(Target::COLLECT, 1)}, {}, {0}},
        {"four entries close up", Target::COLLECT, 1, 4, 9, 9, 20,
         {goal(Target::COLLECT, 0), goal(Target::COLLECT, 3), goal(Target::BLOCKS), goal(Target::SCORE)}, {3},
         {-195, -65, 65, 195}},
    };
    for (const Case& c : cases) {
        LevelFields level;
        level.target = c.target;
        level.ingrCountTarget = {c.count1, c.count2};
        if (c.target == Target::COLLECT)
            level.collectItems = {static_cast<CollectItems>(c.kind1), static_cast<CollectItems>(c.kind2)};
        else
            level.ingrTarget = {static_cast<Ingredients>(c.kind1), static_cast<Ingredients>(c.kind2)};
        level.targetObject = c.goals;
        const PrePlay::Layout l = PrePlay::Arrange(level, c.blocks, kX1, kX2, 180, 520);
        EXPECT_EQ(l.others, c.others) << c.what;
        // The positions are gathered in the order the row should run and are not sorted, so an
        // entry in the wrong place fails the comparison.
        std::vector<float> xs;
        // The slot flags can be true on a level without slots, so they count only together with
        // the ingredients flag.
        if (l.ingredients && l.slot1) xs.push_back(l.slot1X);
        if (l.ingredients && l.slot2) xs.push_back(l.slot2X);
        if (l.blocks) xs.push_back(l.blocksX);
        if (l.score) xs.push_back(l.scoreX);
        xs.insert(xs.end(), l.othersX.begin(), l.othersX.end());
        ASSERT_EQ(xs.size(), c.xs.size()) << c.what;
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 0.01f) << c.what << ", entry " << i;
    }
}

// The shipped levels whose goals the level text alone cannot show in its two slots: on the
// real pop-up every goal of the goal list has its entry, left to right in a centred row, and
// no entry's picture or count covers another's; a single-goal level keeps its goal centred.
TEST(PrePlayTest, OnTheShippedLevelsEveryGoalShowsAndNoEntryCoversAnother) {
    struct Case {
        int level;
        std::vector<std::string> pictures;  // the entries' pictures, left to right
        std::vector<std::string> counts;
    } cases[] = {
        {27, {"ingredient_1", "icon_block"}, {"6", "54"}},
        {28, {"item_red", "item_green", "icon_block"}, {"105", "105", "35"}},
        {32, {"ingredient_1", "icon_block", "item_blue"}, {"10", "63", "95"}},
        {12, {"icon_block", "item_red", "score"}, {"12", "20", "16000"}},
        {4, {"icon_block"}, {"25"}},
    };
    for (const Case& c : cases) {
        // Each level gets a scene of its own, so no entry of the level before can be counted.
        GameScene app;
        app.engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
        app.StartLevel(c.level);
        // A short advance rather than a wait for Playing, because the pop-up being read comes
        // before play.
        app.engine().Advance(0.2);
        pw::World& world = app.engine().world();
        const pw::Vec2 screen = app.engine().ScreenSize();
        // Every shown entry: the goals' own, and the slots inside "Ingr".
        struct Entry {
            // The centre of the entry itself, used for the order and the centring. The overlap
            // check uses the rectangles of its children, kept in parts.
            float x;
            std::string picture, count;
            std::vector<pw::ScreenRect> parts;
        };
        std::vector<Entry> entries;
        // Adds an entry for each active child of the holder. "Ingr" is passed over because it is
        // the group around the two slots and not an entry, and its children are taken by a second
        // call. The picture and the count come from whichever child carries an Image or a Text.
        const auto take = [&](const pw::GameObject& holder) {
            for (const auto& o : holder.children()) {
                if (!o->activeSelf() || o->name == "Ingr") continue;
                Entry e{pw::UILayout::RectOf(*o, screen).centre.x, "", "", {}};
                for (const auto& part : o->children()) {
                    e.parts.push_back(pw::UILayout::RectOf(*part, screen));
                    if (auto* image = part->GetComponent<pw::Image>()) e.picture = image->picture;
                    if (auto* text = part->GetComponent<pw::Text>()) e.count = text->text;
                }
                entries.push_back(std::move(e));
            }
        };
        pw::GameObject* goals = world.FindPath("Canvas/PrePlay/Goals");
        ASSERT_NE(goals, nullptr);
        take(*goals);
        // The slots are checked by their own active flag, which says nothing about the group, so a
        // hidden group has to be left out here.
        if (pw::GameObject* ingr = goals->Find("Ingr"); ingr && ingr->activeSelf()) take(*ingr);
        // The order of the children need not be the order on the screen, and the expected lists
        // run from left to right.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
        std::vector<std::string> pictures, counts;
        for (const Entry& e : entries) {
            pictures.push_back(e.picture);
            counts.push_back(e.count);
        }
        EXPECT_EQ(pictures, c.pictures) << "level " << c.level;
        EXPECT_EQ(counts, c.counts) << "level " << c.level;
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                for (const pw::ScreenRect& a : entries[i].parts)
                    for (const pw::ScreenRect& b : entries[j].parts) {
                        // Two rectangles are apart when, on one axis, their centres differ by at
                        // least half the sum of their sizes. Widths of 60 and 40 need centres 50
                        // apart: 50 * 2 >= 100. Touching edges pass. Parts of the same entry are
                        // not compared, as j starts after i.
                        const bool apart = std::abs(a.centre.x - b.centre.x) * 2 >= a.size.x + b.size.x ||
                                           std::abs(a.centre.y - b.centre.y) * 2 >= a.size.y + b.size.y;
                        EXPECT_TRUE(apart) << "level " << c.level << ": " << entries[i].picture << " and "
                                           << entries[j].picture << " cover each other";
                    }
        // front() and back() need at least one entry. An empty list has already failed the
        // comparison of pictures.
        if (entries.empty()) continue;
        const pw::ScreenRect panel = pw::UILayout::RectOf(*world.FindPath("Canvas/PrePlay"), screen);
        // The middle of the outermost entries is the middle of the row. With one entry both are
        // the same, so that entry itself must stand in the centre.
        EXPECT_NEAR((entries.front().x + entries.back().x) / 2, panel.centre.x, 0.5f) << "level " << c.level;
    }
}

// The real pop-up of a collect level asking for two piece kinds: both slots, each with its
// picture and count, and no score or block goal.
TEST(PrePlayTest, ThePopupOfACollectLevelShowsItsTwoPiecesAndCounts) {
    GameScene app;
    app.engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), std::make_unique<pw::NullAudioDevice>());
    // COLLECT ITEMS counts from 1 and the goal list's colour from 0, so 1/4 here matches colours 0
    // and 3 below. The counts 7 and 9 differ, so swapped slots would be noticed.
    std::string text = "MODE 1\nSIZE 6/6\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 7/9\nCOLLECT ITEMS 1/4\n";
    for (int r = 0; r < 6; ++r) text += "11 11 11 11 11 11\n";
    // Both overrides must be in place before StartLevel, so that level 996 is read from them.
    app.engine().resources().Override("Levels/996", text);
    app.engine().resources().Override(
        "Targets/Level996",
        R"({ "targets": [ { "type": 1, "icon": "item_red", "color": 0, "targetCount": 7 },
                         { "type": 1, "icon": "item_blue", "color": 3, "targetCount": 9 } ] })");
    app.StartLevel(996);
    app.engine().Advance(0.2);
    pw::World& world = app.engine().world();
    // A path that leads to no object counts as not shown.
    auto shown = [&](const char* path) {
        pw::GameObject* o = world.FindPath(std::string("Canvas/PrePlay/Goals/") + path);
        return o && o->activeInHierarchy();
    };
    ASSERT_TRUE(shown("Ingr"));
    EXPECT_FALSE(shown("Score"));
    EXPECT_FALSE(shown("Blocks"));
    EXPECT_TRUE(shown("Ingr/Ingr1"));
    EXPECT_TRUE(shown("Ingr/Ingr2"));
    auto picture = [&](const char* path) { return world.FindPath(path)->GetComponent<pw::Image>()->picture; };
    auto text_ = [&](const char* path) { return world.FindPath(path)->GetComponent<pw::Text>()->text; };
    EXPECT_EQ(picture("Canvas/PrePlay/Goals/Ingr/Ingr1/Image"), "item_red");
    EXPECT_EQ(picture("Canvas/PrePlay/Goals/Ingr/Ingr2/Image"), "item_blue");
    EXPECT_EQ(text_("Canvas/PrePlay/Goals/Ingr/Ingr1/TargetIngr1"), "7");
    EXPECT_EQ(text_("Canvas/PrePlay/Goals/Ingr/Ingr2/TargetIngr2"), "9");
}

}  // namespace
