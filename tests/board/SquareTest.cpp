// Cells: damage to layers and neighbouring obstacles, the one-cell falling step, look-ups.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Sprite.h"

namespace {

// The first fill of a board puts a solid box into the fifth cell it fills, scanning each
// column bottom-up from the left: on boards of five rows with a plain first column that is
// cell (0, 0), out of the way of the cells a test looks at.

TEST(SquareDamage, HitsNeighbouringBoxesButNeverChains) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(
        {"11 11 11 11 11", "11 11 11 11 11", "11 14 11 14 14", "11 11 11 11 11", "11 11 11 11 11"})))
        << f.why();
    // A possible move (swap the last two of the top row) keeps the board from being reshuffled.
    ASSERT_TRUE(f.SetBoard({". 1 1 0 1", "1 2 3 0 1", "0 . . . .", "2 3 0 1 2", "3 0 1 2 3"}));
    LevelManager& level = f.level();
    // The score is static and may hold points already, so differences are compared. With a
    // multiplier of 1 the two boxes count 2 and 3 times the box score, together 5, which is 2 * 1
    // + 3.
    const int scoreBefore = LevelManager::Score;
    const int productBefore = level.myProduct;
    // Taken before the hit, because the cell's layer list is empty afterwards and the box could
    // not be reached through it.
    pw::GameObject* knocked = f.Cell(1, 2)->block.back().get();
    ASSERT_NE(knocked, nullptr);

    // The plain cell in the middle is hit. Its neighbours (1, 2) and (3, 2) are boxes and go; (4,
    // 2) touches only the second of these and must stay.
    f.Cell(2, 2)->DestroyBlock();

    EXPECT_EQ(f.Cell(1, 2)->type, SquareTypes::EMPTY);
    EXPECT_EQ(f.Cell(3, 2)->type, SquareTypes::EMPTY);
    EXPECT_EQ(f.Cell(4, 2)->type, SquareTypes::SOLIDBLOCK) << "a box hit by damage passes none on";
    EXPECT_TRUE(f.Cell(1, 2)->block.empty());
    // Each box raises the multiplier before its own points are counted.
    EXPECT_EQ(LevelManager::Score - scoreBefore, (2 * productBefore + 3) * level.scoreForSolidBlock);
    EXPECT_EQ(level.myProduct, productBefore + 2);

    // The knocked-off box flies off in front of the board, then goes.
    ASSERT_NE(knocked->GetComponent<pw::Rigidbody2D>(), nullptr);
    ASSERT_NE(knocked->GetComponentInChildren<pw::SpriteRenderer>(), nullptr);
    EXPECT_EQ(knocked->GetComponentInChildren<pw::SpriteRenderer>()->order, 4);
    // A reference that turns false once the object is gone; the raw pointer could not be asked
    // after that.
    pw::ObjectRef box(knocked);
    // The box must still exist after 1 s and be gone after 1.7 s.
    f.Advance(1.0);
    EXPECT_TRUE(box);
    f.Advance(0.7);
    EXPECT_FALSE(box);
}

TEST(SquareDamage, UndestroyableCellShieldsItsNeighbours) {
    BoardFixture f;
    // With three cells in all, the first fill has no fifth cell to turn into a box, so the box on
    // the right is the level's own.
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 16 14"}))) << f.why();
    const int scoreBefore = LevelManager::Score;
    // The block in the middle neither breaks nor passes the hit on, so the box beside it stays and
    // no points are given.
    f.Cell(1, 0)->DestroyBlock();
    EXPECT_EQ(f.Cell(1, 0)->type, SquareTypes::UNDESTROYABLE);
    EXPECT_EQ(f.Cell(2, 0)->type, SquareTypes::SOLIDBLOCK);
    EXPECT_EQ(LevelManager::Score, scoreBefore);
}

TEST(SquareDamage, CagedDoubleBlockTakesThreeHits) {
    BoardFixture f;
    const char* goals = R"({ "targets": [ { "type": 3, "icon": "icon_block", "color": 0, "targetCount": 2 } ] })";
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 53 11"}), goals)) << f.why();
    LevelManager& level = f.level();
    Square* cell = f.Cell(1, 0);
    ASSERT_EQ(cell->type, SquareTypes::WIREBLOCK);
    // Two block layers with the cage on top; hits take them off from the back of the list.
    ASSERT_EQ(cell->block.size(), 3u);
    ASSERT_EQ(level.TargetBlocks(), 2);

    // What must hold after a hit. The two target figures are running totals, not changes: blocks
    // still to clear and blocks counted so far.
    struct Hit {
        SquareTypes type;
        size_t layers;
        int targetBlocks;
        int blocksCounted;
    };
    // The cage gives its 100 points but does not count towards the target, so the totals move from
    // the second hit on.
    const Hit hits[] = {
        {SquareTypes::BLOCK, 2, 2, 0},  // the cage goes, the block layers stay
        {SquareTypes::BLOCK, 1, 1, 1},
        {SquareTypes::EMPTY, 0, 0, 2},
    };
    for (size_t i = 0; i < std::size(hits); ++i) {
        SCOPED_TRACE("hit " + std::to_string(i + 1));
        // Fetched before the hit, which takes this layer out of the cell's list.
        pw::GameObject* top = cell->block.back().get();
        const int scoreBefore = LevelManager::Score;
        cell->DestroyBlock();
        EXPECT_EQ(cell->type, hits[i].type);
        EXPECT_EQ(cell->block.size(), hits[i].layers);
        EXPECT_EQ(level.TargetBlocks(), hits[i].targetBlocks);
        EXPECT_EQ(level.targetObject[0].countCollected, hits[i].blocksCounted);
        EXPECT_EQ(LevelManager::Score - scoreBefore, 100);
        // The first hit removes the cage, which is no block layer, so hiding is checked from the
        // second on.
        if (i > 0) {
            EXPECT_FALSE(top->GetComponent<pw::SpriteRenderer>()->visible) << "a removed block layer hides at once";
        }
    }
}

TEST(SquareDamage, OneHitUncoversWhatLiesUnderTheObstacle) {
    struct Case {
        const char* token;
        SquareTypes after;
        size_t layersAfter;
    };
    // Tokens starting with 2 keep one block layer after the hit, those starting with 1 end up
    // empty. The last case is a plain cell, which the hit leaves plain.
    const Case cases[] = {
        {"23", SquareTypes::BLOCK, 1}, {"13", SquareTypes::EMPTY, 0}, {"24", SquareTypes::BLOCK, 1},
        {"14", SquareTypes::EMPTY, 0}, {"27", SquareTypes::BLOCK, 1}, {"17", SquareTypes::EMPTY, 0},
        {"11", SquareTypes::EMPTY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // A fresh board for each case, so that damage from one token cannot reach the next.
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({std::string("11 ") + c.token}))) << f.why();
        f.Cell(1, 0)->DestroyBlock();
        EXPECT_EQ(f.Cell(1, 0)->type, c.after);
        EXPECT_EQ(f.Cell(1, 0)->block.size(), c.layersAfter);
    }
}

TEST(SquareFalling, CrossesHolesInOneStep) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11", "00", "00", "11"}))) << f.why();
    // Only the top cell holds a piece, and the two cells below it are holes. A single call must
    // carry it from row 0 to row 3.
    ASSERT_TRUE(f.SetBoard({"0", ".", ".", "."}));
    Item* piece = f.Piece(0, 0);
    ASSERT_NE(piece, nullptr);
    f.Cell(0, 0)->FallOut();
    EXPECT_EQ(f.Piece(0, 0), nullptr);
    EXPECT_EQ(f.Piece(0, 3), piece);
    // Cell and piece point at each other, so the piece's own link must have moved along with the
    // cell's.
    EXPECT_EQ(piece->square, f.Cell(0, 3));
}

TEST(SquareFalling, ObstaclesBelowStopOrTakeThePiece) {
    struct Case {
        const char* below;
        bool falls;
    };
    // Cages and block layers let a piece in, the solid kinds do not. The hole refuses too: it is
    // the bottom row here, so there is no cell beyond it to land in.
    const Case cases[] = {{"14", false}, {"16", false}, {"17", false}, {"13", true}, {"20", true}, {"00", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cell below: ") + c.below);
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11", std::string(c.below) + " 11"}))) << f.why();
        // The cell below is left without a piece, so a refused fall comes from the kind of cell
        // and not from an occupant.
        ASSERT_TRUE(f.SetBoard({"0 1", ". 2"}));
        Item* piece = f.Piece(0, 0);
        f.Cell(0, 0)->FallOut();
        EXPECT_EQ(f.Piece(0, 1) == piece, c.falls);
        // Checked as the exact opposite, so a piece that left its cell without arriving below
        // fails as well.
        EXPECT_EQ(f.Piece(0, 0) == piece, !c.falls);
    }
}

TEST(SquareFalling, SolidAboveIncludesTheCellItself) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 00", "14 11", "11 11"}))) << f.why();
    // The box itself and the cell under it answer yes, the cell over it no. In the other column
    // there is just a plain cell and a hole above, and a hole does not count as solid.
    EXPECT_TRUE(f.Cell(0, 1)->IsHaveSolidAbove());
    EXPECT_TRUE(f.Cell(0, 2)->IsHaveSolidAbove());
    EXPECT_FALSE(f.Cell(0, 0)->IsHaveSolidAbove());
    EXPECT_FALSE(f.Cell(1, 2)->IsHaveSolidAbove());
}

// A board of three columns and five rows with two special spots: no piece at (0, 0) and a hole at
// (1, 4).
class SquareLookups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11", "11 11 11", "11 11 11", "11 11 11", "11 00 11"})))
            << f.why();
        ASSERT_TRUE(f.SetBoard({". 1 2", "3 0 1", "1 2 3", "2 3 0", "0 . 1"}));
    }
    BoardFixture f;
};

TEST_F(SquareLookups, ItemsAroundACornerRepeatClampedCells) {
    Item* corner = f.Piece(2, 4);
    Item* left = f.Piece(1, 4);  // none: a hole
    Item* above = f.Piece(2, 3);
    Item* diagonal = f.Piece(1, 3);
    // Nine entries, row by row, for columns 1 to 3 and rows 3 to 5. Column 3 falls back to 2 and
    // row 5 to 4, so the corner shows up four times. The hole's entry is null and is kept.
    std::vector<Item*> expected{diagonal, above, above, left, corner, corner, left, corner, corner};
    EXPECT_EQ(f.level().GetItemsAround(f.Cell(2, 4)), expected);
    // Were the corner empty, its entries would be null like the hole's and the comparison would
    // prove less.
    EXPECT_NE(corner, nullptr);
}

TEST_F(SquareLookups, ClampedAndUnclampedCells) {
    LevelManager& level = f.level();
    struct Case {
        int col, row;
        bool safe;
        int wantCol, wantRow;  // -1: no cell
    };
    // Clamping works on each axis by itself: (5, -4) becomes (2, 0). Without it a position off the
    // board gives null.
    const Case cases[] = {
        {-1, 2, true, 0, 2}, {3, 0, false, -1, -1}, {3, 0, true, 2, 0}, {1, 5, false, -1, -1},
        {5, -4, true, 2, 0}, {2, 4, false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row) + (c.safe ? " clamped" : ""));
        Square* want = c.wantCol < 0 ? nullptr : f.Cell(c.wantCol, c.wantRow);
        EXPECT_EQ(level.GetSquare(c.col, c.row, c.safe), want);
    }
}

TEST_F(SquareLookups, NeighboursStopAtTheBorder) {
    Square* corner = f.Cell(0, 0);
    EXPECT_EQ(corner->GetNeighborLeft(), nullptr);
    EXPECT_EQ(corner->GetNeighborTop(), nullptr);
    EXPECT_EQ(f.Cell(2, 0)->GetNeighborRight(), nullptr);
    EXPECT_EQ(f.Cell(2, 4)->GetNeighborBottom(), nullptr);
    // With the safe flag the look-up is clamped, so a border cell is its own neighbour.
    EXPECT_EQ(corner->GetNeighborLeft(true), corner);
    std::vector<Square*> around{f.Cell(1, 3), f.Cell(1, 1), f.Cell(0, 2), f.Cell(2, 2)};
    EXPECT_EQ(f.Cell(1, 2)->GetAllNeghbors(), around) << "bottom, top, left, right";
    // Missing neighbours are left out rather than listed as null: the bottom left corner has just
    // the one above and the one to the right.
    std::vector<Square*> cornerAround{f.Cell(0, 3), f.Cell(1, 4)};
    EXPECT_EQ(f.Cell(0, 4)->GetAllNeghbors(), cornerAround) << "a hole is still a neighbour";
}

TEST_F(SquareLookups, RowsColumnsAndBottomRow) {
    LevelManager& level = f.level();
    std::vector<Item*> row1{f.Piece(0, 1), f.Piece(1, 1), f.Piece(2, 1)};
    EXPECT_EQ(level.GetRow(1), row1);
    // The empty cell at the top keeps its place as null, so an index in the column still equals
    // the row.
    std::vector<Item*> col0{nullptr, f.Piece(0, 1), f.Piece(0, 2), f.Piece(0, 3), f.Piece(0, 4)};
    EXPECT_EQ(level.GetColumn(0), col0);
    std::vector<Square*> bottom{f.Cell(0, 4), f.Cell(1, 3), f.Cell(2, 4)};
    EXPECT_EQ(level.GetBottomRow(), bottom) << "the lowest cell that is not a hole, per column";
    ASSERT_EQ(level.GetItems().size(), 15u);
    // Pieces are listed row by row: index 7 is column 1 + row 2 * 3 columns.
    EXPECT_EQ(level.GetItems()[7], f.Piece(1, 2));
}

}  // namespace
