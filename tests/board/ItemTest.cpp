// Pieces: colour choice against the neighbours, the ingredient roll, kind changes, breathing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"

namespace {

std::set<int> ColoursDrawn(Item* piece, int exceptColor, int draws = 80) {
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) {
        piece->GenColor(exceptColor, false);
        seen.insert(piece->COLOR);
    }
    return seen;
}

// The first fill puts a solid box into the fifth cell it fills (columns bottom-up from the
// left); five-row boards with a plain first column keep it at (0, 0), away from the test.
const std::vector<std::string> kUpperRows{". . . . .", ". . . . .", ". . . . ."};

TEST(ItemColour, NeighbourRules) {
    struct Case {
        const char* name;
        std::string gridRow3, gridRow4;
        std::string row3, row4;
        int col;  // the piece re-coloured, in row 3
        int exceptColor;
        std::set<int> expected;
    };
    const std::string plain = "11 11 11 11 11";
    const Case cases[] = {
        {"three neighbours leave the fourth colour", plain, plain, "1 0 3 1 2", "0 1 2 3 0", 2, -1, {3}},
        {"no colour left: a free draw", plain, plain, "1 0 3 1 2", "0 1 2 3 0", 2, 3, {0, 1, 2, 3}},
        {"column 1 ignores its left neighbour", plain, plain, "3 0 1 2 2", "0 2 0 0 0", 1, -1, {0, 3}},
        {"the last column has no right neighbour", plain, plain, "0 0 0 0 3", "0 0 0 0 1", 4, -1, {2, 3}},
        {"a caged right neighbour does not count", "11 11 11 13 11", plain, "2 1 3 0 2", "0 0 2 0 0", 2, -1, {0, 3}},
        {"a caged left neighbour counts", "11 13 11 11 11", plain, "2 0 3 1 2", "0 0 2 0 0", 2, -1, {3}},
        {"a caged lower neighbour does not count", plain, "11 11 13 11 11", "1 0 3 1 2", "0 1 2 3 0", 2, -1, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({plain, plain, plain, c.gridRow3, c.gridRow4}))) << f.why();
        std::vector<std::string> rows = kUpperRows;
        rows.push_back(c.row3);
        rows.push_back(c.row4);
        ASSERT_TRUE(f.SetBoard(rows));
        Item* piece = f.Piece(c.col, 3);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(ColoursDrawn(piece, c.exceptColor), c.expected);
        EXPECT_EQ(piece->sprRenderer->picture, piece->items[static_cast<size_t>(piece->COLOR)]);
    }
}

const char* const kIngredientGoal =
    R"({ "targets": [ { "type": 2, "icon": "ingredient_1", "color": 0, "targetCount": 50 } ] })";

bool IsIngredient(const Item* piece) { return piece->currentType == ItemsTypes::INGREDIENT && piece->COLOR == 1000; }

TEST(ItemColour, IngredientsNeverInTheLastRow) {
    BoardFixture f;
    const std::string plain = "11 11 11";
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({plain, plain, plain, plain, plain}, 2, 30, "1/0", "50/0"),
                       kIngredientGoal))
        << f.why();
    ASSERT_TRUE(f.SetBoard({". 1 2", "1 2 3", "2 3 0", "3 0 1", "0 1 2"}));
    // With one move left every roll succeeds, so only the rules stop a conversion.
    f.level().Limit = 1;
    for (int col = 0; col < 3; ++col)
        for (int i = 0; i < 10; ++i) {
            f.Piece(col, 4)->GenColor(-1, false);
            EXPECT_FALSE(IsIngredient(f.Piece(col, 4))) << "column " << col;
        }
    f.Piece(2, 0)->GenColor(-1, true);
    EXPECT_FALSE(IsIngredient(f.Piece(2, 0))) << "a re-colour limited to plain pieces";

    f.Piece(1, 0)->GenColor(-1, false);
    ASSERT_TRUE(IsIngredient(f.Piece(1, 0)));
    EXPECT_EQ(f.Piece(1, 0)->sprRenderer->picture, "ingredient_1");
    EXPECT_EQ(f.Piece(1, 0)->gameObject()->name, "ingredient_1000");

    // No more ingredients come into play than the goal still needs.
    TargetObject& goal = f.level().targetObject[0];
    goal.targetCount = goal.countCollected + 2;
    for (int row = 1; row < 4; ++row)
        for (int col = 0; col < 3; ++col) f.Piece(col, row)->GenColor(-1, false);
    int inPlay = 0;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) inPlay += f.Piece(col, row) && IsIngredient(f.Piece(col, row)) ? 1 : 0;
    EXPECT_EQ(inPlay, 2);
}

TEST(ItemColour, NoIngredientsWithoutAnIngredientGoal) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", "11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 1", "1 2"}));
    f.level().Limit = 1;
    for (int i = 0; i < 10; ++i) {
        f.Piece(0, 0)->GenColor(-1, false);
        EXPECT_FALSE(IsIngredient(f.Piece(0, 0)));
    }
}

TEST(ItemKind, ChangeWaitsForTheAppearAnimation) {
    struct Case {
        ItemsTypes kind;
        bool bomb;
    };
    const Case cases[] = {{ItemsTypes::PACKAGE, false}, {ItemsTypes::HORIZONTAL_STRIPPED, false}, {ItemsTypes::BOMB, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", "11 11"}))) << f.why();
        ASSERT_TRUE(f.SetBoard({"0 1", "1 ."}));
        Item* piece = f.Cell(1, 1)->GenItem(false);
        ASSERT_NE(piece, nullptr);
        f.engine().RunFrame();  // its start sequence chooses a colour
        ASSERT_FALSE(piece->appeared);
        const int colour = piece->COLOR;

        piece->nextType = c.kind;
        piece->ChangeType();
        f.engine().RunFrame();
        EXPECT_EQ(piece->currentType, ItemsTypes::NONE) << "still appearing";

        f.Advance(0.5);
        EXPECT_TRUE(piece->appeared);
        EXPECT_EQ(piece->currentType, c.kind);
        EXPECT_EQ(piece->debugType, c.kind);
        EXPECT_EQ(piece->nextType, ItemsTypes::NONE);
        if (c.bomb) {
            EXPECT_EQ(piece->COLOR, 555);
            EXPECT_EQ(piece->sprRenderer->picture, "item_bomb");
        } else {
            EXPECT_EQ(piece->COLOR, colour);
            EXPECT_EQ(piece->sprRenderer->picture, piece->PictureFor(c.kind));
            EXPECT_NE(piece->sprRenderer->picture, piece->items[static_cast<size_t>(colour)]);
        }
    }
}

TEST(ItemKind, DebugTypeConvertsThePiece) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", "11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 1", "2 3"}));
    f.Advance(0.5);
    Item* piece = f.Piece(0, 1);
    piece->DebugType(ItemsTypes::VERTICAL_STRIPPED);
    f.Advance(0.1);
    EXPECT_EQ(piece->currentType, ItemsTypes::VERTICAL_STRIPPED);
    EXPECT_EQ(piece->sprRenderer->picture, "item_green_v");
}

// A still piece's frame work rests; a colour set on it wakes it, so the colour its effect
// reads (a striped piece's colour chooses its line) follows by the next frame.
TEST(ItemKind, AColourSetOnAStillPieceReachesItsEffectNextFrame) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 0 1h 0"}));
    f.Advance(1.0);
    Item* piece = f.Piece(2, 0);
    ASSERT_EQ(piece->COLORView, 1);
    struct Case {
        const char* how;
        int colour;
        void (*set)(BoardFixture&, Item&, int);
    };
    const Case cases[] = {
        {"SetColor", 3, [](BoardFixture&, Item& p, int c) { p.SetColor(c); }},
        {"color()", 2, [](BoardFixture&, Item& p, int c) { p.color(c); }},
        {"the board notation", 1, [](BoardFixture& fx, Item&, int) { (void)fx.SetBoard({"0 0 1h 0"}); }},
    };
    for (const Case& c : cases) {
        f.Advance(0.5);
        c.set(f, *piece, c.colour);
        f.Advance(1.0 / 60);
        EXPECT_EQ(piece->COLORView, c.colour) << c.how;
    }
}

TEST(ItemKind, SetColorOutsideThePicturesKeepsThePicture) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"2 1"}));
    Item* piece = f.Piece(0, 0);
    piece->SetColor(1000);
    EXPECT_EQ(piece->COLOR, 1000);
    EXPECT_EQ(piece->sprRenderer->picture, "item_green");
    piece->SetColor(3);
    EXPECT_EQ(piece->sprRenderer->picture, "item_blue");
}

TEST(ItemIdle, BreathesWithinItsRangeKeepingItsArea) {
    BoardFixture f;
    // A possible move (swap the last two) keeps the board from being reshuffled meanwhile.
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 0 1 0"}));
    f.Advance(0.5);
    pw::Ref<Item> piece(f.Piece(1, 0));
    ASSERT_TRUE(piece && piece->appeared);
    const float high = piece->idleHigh;
    float lowest = high;
    for (int frame = 0; frame < 240; ++frame) {
        f.Advance(1.0 / 60);
        ASSERT_TRUE(piece);
        f.world().SettleTransforms();  // as the drawing does before it reads the scale
        const pw::Vec3 s = piece->gameObject()->localScale;
        lowest = std::min(lowest, s.x);
        ASSERT_LE(s.x, high + 0.002f);
        ASSERT_GE(s.x, high - 0.052f);
        ASSERT_NEAR(s.x + s.y, 2 * high, 1e-3f) << "it narrows as much as it stretches";
    }
    EXPECT_LT(lowest, high - 0.045f) << "four seconds hold a full breath even at the slowest speed";
}

// The breathing is played through when the scale is read: however seldom it is read, the
// pieces show the scale they would have had from breathing every step.
namespace {
// (1, 1) is the fifth cell the first fill reaches: it holds a solid box.
const std::vector<std::string> kBreathRows{"0 0 1 0", "1 . 3 1", "2 3 0 2"};

std::vector<pw::Vec3> ScalesAfterBreathing(int settleEvery) {
    BoardFixture f(7);
    if (!f.Load(BoardFixture::LevelText({"11 11 11 11", "11 11 11 11", "11 11 11 11"}))) return {};
    if (!f.SetBoard(kBreathRows)) return {};
    for (int frame = 1; frame <= 300; ++frame) {
        f.Advance(1.0 / 60);
        if (frame % settleEvery == 0) f.world().SettleTransforms();
    }
    f.world().SettleTransforms();
    std::vector<pw::Vec3> scales;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if (Item* piece = f.Piece(col, row)) scales.push_back(piece->gameObject()->localScale);
    return scales;
}
}  // namespace

TEST(ItemIdle, ReadingTheScaleSeldomShowsTheSameBreath) {
    const std::vector<pw::Vec3> everyFrame = ScalesAfterBreathing(1);
    ASSERT_EQ(everyFrame.size(), 11u);
    for (int every : {7, 1000}) {
        const std::vector<pw::Vec3> seldom = ScalesAfterBreathing(every);
        ASSERT_EQ(seldom.size(), everyFrame.size()) << every;
        for (size_t i = 0; i < seldom.size(); ++i) {
            // Bit for bit: the same steps in the same order, only later.
            EXPECT_EQ(seldom[i].x, everyFrame[i].x) << "piece " << i << ", read every " << every << " frames";
            EXPECT_EQ(seldom[i].y, everyFrame[i].y) << "piece " << i << ", read every " << every << " frames";
            EXPECT_EQ(seldom[i].z, everyFrame[i].z) << "piece " << i << ", read every " << every << " frames";
        }
    }
}

// A hit test plays the breathing through only for the pieces whose box could reach the
// point; the bound it judges by must hold however long the piece went unread.
TEST(ItemIdle, TheLargestScaleBoundsTheBreathNotYetPlayed) {
    BoardFixture f(3);
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 0 1 0"}));
    f.Advance(0.5);
    pw::Ref<Item> piece(f.Piece(1, 0));
    ASSERT_TRUE(piece && piece->idleRunning);
    for (double lag : {0.02, 0.14, 1.0, 2.46, 8.0, 0.5, 3.3}) {
        f.Advance(lag);
        ASSERT_TRUE(piece);
        const pw::Vec2 most = piece->LargestScale();
        f.world().SettleTransforms();
        const pw::Vec3 s = piece->gameObject()->localScale;
        EXPECT_LE(std::abs(s.x), most.x) << "after " << lag << " s unread";
        EXPECT_LE(std::abs(s.y), most.y) << "after " << lag << " s unread";
    }
}

namespace {
// A row of four whose second piece has breathed for 2.3 s, read every frame or not at all.
// Swapping the last two makes a line, so the board is not reshuffled meanwhile.
std::unique_ptr<BoardFixture> BreathingBoard(bool readEveryFrame) {
    auto f = std::make_unique<BoardFixture>(11);
    if (!f->Load(BoardFixture::LevelText({"11 11 11 11"}))) return nullptr;
    if (!f->SetBoard({"0 0 1 0"})) return nullptr;
    for (int frame = 0; frame < 138; ++frame) {
        f->Advance(1.0 / 60);
        if (readEveryFrame) f->world().SettleTransforms();
    }
    return f;
}

std::pair<int, int> CellPressed(BoardFixture& f, pw::Vec3 point) {
    const Item* found = f.level().ItemAtPoint(point);
    return found && found->square ? std::pair{found->square->col, found->square->row} : std::pair{-1, -1};
}
}  // namespace

// A press just inside the edge of a piece that nobody has read since it began to breathe
// finds it, as it would had the breathing been played every step; the piece stretches
// upward, so its stale scale is too short for the press to trust.
TEST(ItemIdle, APressFindsAnUnreadPieceAtTheEdgeOfItsBreath) {
    std::vector<std::pair<pw::Vec3, std::pair<int, int>>> presses;  // point, piece found
    {
        std::unique_ptr<BoardFixture> read = BreathingBoard(true);
        ASSERT_TRUE(read);
        const Item* piece = read->Piece(1, 0);
        ASSERT_TRUE(piece && piece->idleRunning);
        const pw::GameObject& o = *piece->gameObject();
        const auto* box = o.GetComponent<pw::BoxCollider2D>();
        ASSERT_TRUE(box);
        const pw::Vec3 at = o.Position();
        const pw::Vec2 half{box->size.x * std::abs(o.LossyScale().x) / 2, box->size.y * std::abs(o.LossyScale().y) / 2};
        // The upper edge first: the press there is the one an unread piece must settle for.
        for (float k : {0.999f, 1.001f}) {
            presses.push_back({{at.x, at.y + half.y * k, at.z}, {}});
            presses.push_back({{at.x + half.x * k, at.y, at.z}, {}});
        }
        for (auto& [point, cell] : presses) cell = CellPressed(*read, point);
        ASSERT_EQ(presses[0].second, std::pair(1, 0)) << "just inside the upper edge";
        ASSERT_EQ(presses[1].second, std::pair(1, 0)) << "just inside the right edge";
    }
    std::unique_ptr<BoardFixture> unread = BreathingBoard(false);
    ASSERT_TRUE(unread);
    for (size_t i = 0; i < presses.size(); ++i)
        EXPECT_EQ(CellPressed(*unread, presses[i].first), presses[i].second) << "press " << i;
    // The first press settled the piece; the right edge gets a board of its own.
    unread = BreathingBoard(false);
    ASSERT_TRUE(unread);
    EXPECT_EQ(CellPressed(*unread, presses[1].first), presses[1].second) << "just inside the right edge, unread";
}

// A template with a field of the wrong type is reported by the loader, never thrown through
// it: a throw would end the game in the middle of building a scene.
TEST(ItemConfigure, AWrongFieldTypeIsReportedNotThrown) {
    pw::Engine engine{pw::EngineOptions{}};
    struct Case {
        const char* fields;
        std::vector<std::string> templates;
    };
    const Case cases[] = {
        {R"({"colorTemplates": 3})", {}},
        {R"({"colorTemplates": "Prefabs/Item"})", {}},
        // A wrong entry keeps its place, so the later colours still find their templates.
        {R"({"colorTemplates": [1, "Prefabs/Item"]})", {"", "Prefabs/Item"}},
        {R"({"colorTemplates": [null, {"a": 1}]})", {"", ""}},
    };
    for (const Case& c : cases) {
        Item item;
        pw::LoadContext ctx(engine.world(), nullptr, "test");
        EXPECT_NO_THROW(item.Configure(nlohmann::json::parse(c.fields), ctx)) << c.fields;
        EXPECT_FALSE(ctx.errors.empty()) << c.fields;
        EXPECT_EQ(item.colorTemplates, c.templates) << c.fields;
    }
}

}  // namespace
