// Building the board: cell pictures, layers and obstacles, the outline, the fly-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Sprite.h"

namespace {

std::string Picture(pw::GameObject* o) {
    auto* s = o ? o->GetComponent<pw::SpriteRenderer>() : nullptr;
    return s ? s->picture : std::string("<none>");
}

TEST(BoardConstruction, CheckerboardFollowsTheWidth) {
    // One odd and one even width, because the colour rule shifts by one only when the number of
    // columns is even.
    for (int cols : {3, 4}) {
        SCOPED_TRACE(std::to_string(cols) + " columns");
        std::string row;
        for (int c = 0; c < cols; ++c) row += c ? " 11" : "11";
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({row, row, row}))) << f.why();
        const int evenShift = cols % 2 == 0 ? 1 : 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < cols; ++c) {
                // With 3 columns the top-left cell gives 0 + 0 + 0, even, so it is light. With 4
                // columns the shift makes it 0 + 0 + 1, odd, so it is dark. Neighbouring cells
                // alternate in both cases.
                const bool dark = (c + r + evenShift) % 2 == 1;
                EXPECT_EQ(Picture(f.Cell(c, r)->gameObject()), dark ? "cell_dark" : "cell_light") << c << "," << r;
            }
    }
}

TEST(BoardConstruction, CellKindsAndTheirLayers) {
    // layers is the expected size of the cell's block list, and the top fields describe its last
    // entry. They are not read when layers is 0, and a topOrder of -1 means that the drawing order
    // is not checked.
    struct Case {
        const char* token;
        SquareTypes type;
        size_t layers;
        const char* topName;
        pw::Vec3 topPosition;
        int topOrder;
    };
    const Case cases[] = {
        {"20", SquareTypes::BLOCK, 1, "Block(Clone)", {0, 0, -0.01f}, 0},
        {"50", SquareTypes::BLOCK, 2, "Block(Clone)", {0, 0, -0.01f}, 1},
        {"13", SquareTypes::WIREBLOCK, 1, "WireBlock(Clone)", {0, 0, -0.5f}, 3},
        {"24", SquareTypes::SOLIDBLOCK, 2, "SolidBlock(Clone)", {-0.44f, -0.44f, -0.5f}, 3},
        {"17", SquareTypes::THRIVING, 1, "ThrivingBlock(Clone)", {0, 0, -0.5f}, 3},
        {"16", SquareTypes::UNDESTROYABLE, 1, "UndestroyBlock(Clone)", {0, 0, -0.5f}, -1},
        {"00", SquareTypes::NONE, 0, "", {}, 0},
        {"30", SquareTypes::EMPTY, 0, "", {}, 0},  // a base kind that builds a bare cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        BoardFixture f;
        // The token under test takes the bottom-right cell of a two by two board, and the other
        // three cells are plain. Every case loads a fresh board, so no layers carry over.
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", std::string("11 ") + c.token}))) << f.why();
        Square* cell = f.Cell(1, 1);
        EXPECT_EQ(cell->type, c.type);
        ASSERT_EQ(cell->block.size(), c.layers);
        // A cell of type NONE still exists as an object with a renderer; it is only hidden, and it
        // holds no piece.
        if (c.type == SquareTypes::NONE) {
            EXPECT_FALSE(cell->gameObject()->GetComponent<pw::SpriteRenderer>()->visible);
            EXPECT_EQ(cell->item, nullptr);
        }
        // Leaves before block.back(), which must not be called on an empty list.
        if (c.layers == 0) continue;
        pw::GameObject* top = cell->block.back().get();
        EXPECT_EQ(top->name, c.topName);
        EXPECT_EQ(top->parent(), cell->gameObject());
        EXPECT_EQ(top->localPosition, c.topPosition);
        if (c.topOrder >= 0) {
            EXPECT_EQ(top->GetComponentInChildren<pw::SpriteRenderer>()->order, c.topOrder);
        }
        // Only the token 50 gets here: its second layer shows the double picture. The other
        // two-layer case, 24, is a SOLIDBLOCK and is left out by the type test.
        if (c.layers == 2 && c.type == SquareTypes::BLOCK) {
            EXPECT_EQ(Picture(top), "block_double");
        }
    }
}

using OutlinePiece = std::tuple<std::string, int, float, float>;  // picture, rotation, x, y

// Gathers the outline pieces hanging under one cell in a form that can be compared exactly.
// Sorting removes the order in which they were created, while duplicates stay, so a piece drawn
// twice must also be expected twice.
std::vector<OutlinePiece> OutlineOf(Square* cell) {
    std::vector<OutlinePiece> out;
    for (const auto& child : cell->gameObject()->children())
        if (child->name == "outline") {
            // Rounding to three decimals lets the tuples be compared with ==. A computed
            // -0.42500003 becomes -425 / 1000, the same float as the literal -0.425f.
            auto round = [](float v) { return std::round(v * 1000) / 1000; };
            int rotation = static_cast<int>(std::lround(child->localRotation)) % 360;
            // The remainder keeps the sign of its left side, so a rotation of -90 is still -90
            // here and becomes 270. A full turn of 360 has already become 0.
            if (rotation < 0) rotation += 360;
            out.emplace_back(Picture(child.get()), rotation, round(child->localPosition.x), round(child->localPosition.y));
        }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BoardConstruction, OutlinePieces) {
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        int col, row;
        std::vector<OutlinePiece> expected;
    };
    // Rows are listed from the top, and cells are named by column, then row, both from 0. The
    // first grid has holes at (1, 1) and (1, 2), the second at (1, 1), (2, 1) and (1, 2). The
    // cases below depend on these positions, so moving a hole changes what they expect.
    const std::vector<std::string> open{"11 11 11", "11 00 11", "11 00 11"};
    const std::vector<std::string> notch{"11 11 11 11", "11 00 00 11", "11 00 11 11", "11 11 11 11"};
    const Case cases[] = {
        {"a hole with three filled sides gets two inner corners", open, 1, 1,
         {{"outline_inner", 0, 0, 0}, {"outline_inner", 270, 0, 0}}},
        {"a border hole between two cells gets two edges", open, 1, 2,
         {{"outline_edge", 0, -0.395f, 0}, {"outline_edge", 0, 0.395f, 0}}},
        {"a corner cell gets its outer corner on both visits", open, 0, 0,
         {{"outline_outer", 180, -0.015f, 0.015f}, {"outline_outer", 180, -0.015f, 0.015f}}},
        {"a border cell gets one edge toward the border", open, 0, 1, {{"outline_edge", 0, -0.425f, 0}}},
        {"the bottom-right corner", open, 2, 2,
         {{"outline_outer", 0, 0.015f, -0.015f}, {"outline_outer", 0, 0.015f, -0.015f}}},
        {"an interior cell facing an empty corner", notch, 2, 2, {{"outline_outer", 180, -0.015f, 0.015f}}},
        {"a hole with filled up and right, and right and down", notch, 2, 1,
         {{"outline_inner", 180, 0, 0}, {"outline_inner", 270, 0, 0}}},
        {"a hole with filled left and down, and right and down", notch, 1, 2,
         {{"outline_inner", 90, 0, 0}, {"outline_inner", 180, 0, 0}}},
        {"an interior cell with filled neighbours draws nothing", notch, 1, 1, {{"outline_inner", 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(c.grid))) << f.why();
        std::vector<OutlinePiece> expected = c.expected;
        // Sorted the same way as the result of OutlineOf, so the cases can list their pieces in
        // any order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(OutlineOf(f.Cell(c.col, c.row)), expected);
    }
}

TEST(BoardConstruction, OneRowBoardHasOnlyBorderPieces) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11"}))) << f.why();
    // The middle cell is visited by the bottom-row and the top-row passes.
    std::vector<OutlinePiece> middle{{"outline_edge", 90, 0, -0.425f}, {"outline_edge", 270, 0, 0.425f}};
    // The expected pair is already in sorted order, 90 before 270, so it needs no sort of its own.
    EXPECT_EQ(OutlineOf(f.Cell(1, 0)), middle);
}

TEST(BoardConstruction, ThrivingObstacleRemovesThePiece) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", "11 11"}))) << f.why();
    ASSERT_TRUE(f.SetBoard({"0 1", "2 3"}));
    Square* cell = f.Cell(1, 0);
    // The reference is taken while the cell still has its piece, because cell->item is null right
    // after the obstacle is made. It turns false once the object is destroyed, which a plain
    // pointer could not show.
    pw::ObjectRef piece(cell->item->gameObject());
    // Score is shared by all levels and may not be 0 here, so the test compares it with its value
    // before the change: a piece removed by an obstacle earns nothing.
    const int scoreBefore = LevelManager::Score;
    f.level().CreateObstacles(1, 0, cell, SquareTypes::THRIVING);
    EXPECT_EQ(cell->item, nullptr);
    EXPECT_EQ(cell->type, SquareTypes::THRIVING);
    ASSERT_EQ(cell->block.size(), 1u);
    EXPECT_EQ(cell->block.back()->GetComponent<pw::SpriteRenderer>()->order, 3);
    // The cell lets go of the piece at once, but the object is checked only after a frame has run,
    // which gives its destruction time to take effect.
    f.engine().RunFrame();
    EXPECT_FALSE(piece);
    EXPECT_EQ(LevelManager::Score, scoreBefore);
}

TEST(BoardConstruction, IngredientLevelRestsHigherWithExitArrows) {
    const std::vector<std::string> grid{"11 11 11", "11 11 11", "11 00 11"};
    // Holds plain copies of what was seen, because the fixture and its world are gone when build
    // returns.
    struct Seen {
        pw::Vec3 field;
        int arrows = 0;
    };
    // Builds the same grid with or without an ingredient goal, each time in a fixture of its own,
    // so the two results differ only through the level's settings.
    auto build = [&](bool ingredients) {
        BoardFixture f;
        bool loaded = ingredients
                          ? f.Load(BoardFixture::LevelText(grid, 2, 30, "1/0", "5/0"),
                                   R"({ "targets": [ { "type": 2, "icon": "ingredient_1", "targetCount": 5 } ] })")
                          : f.Load(BoardFixture::LevelText(grid));
        EXPECT_TRUE(loaded) << f.why();
        Seen seen;
        // EXPECT_TRUE does not leave the lambda, so this return keeps the code below from reading
        // a level that failed to load.
        if (!loaded) return seen;
        seen.field = f.level().GameField->localPosition;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (pw::GameObject* arrow = f.Cell(c, r)->gameObject()->Find("arrow_ingredients")) {
                    EXPECT_EQ(r, 2) << "arrows mark the last row only";
                    EXPECT_EQ(arrow->localPosition, pw::Vec3(0, -0.8f, 0));
                    ++seen.arrows;
                }
        return seen;
    };
    Seen plain = build(false);
    Seen ingredient = build(true);
    // The ingredient field sits 0.3 higher, with a small tolerance for the float subtraction. The
    // next check shows that it has not moved sideways.
    EXPECT_NEAR(ingredient.field.y - plain.field.y, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(ingredient.field.x, plain.field.x);
    EXPECT_EQ(plain.arrows, 0);
    EXPECT_EQ(ingredient.arrows, 3) << "the hole in the last row gets one too";
}

}  // namespace
