// The board fill: new pieces in every empty cell, then recolouring until no line is left.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

TEST(BoardFill, FirstBoardHasNoReadyMadeLine) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        BoardFixture f(seed);
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(std::vector<std::string>(9, "11 11 11 11 11 11 11 11 11")))) << f.why();
        LevelManager& level = f.level();
        int pieces = 0;
        for (int row = 0; row < level.maxRows; ++row)
            for (int col = 0; col < level.maxCols; ++col) pieces += f.Piece(col, row) ? 1 : 0;
        EXPECT_EQ(pieces, 81 - 1) << "every cell but the solid box of the fill holds a piece";
        EXPECT_TRUE(level.GetMatches(FindSeparating::NONE, 3).empty());
    }
}

class RefillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(std::vector<std::string>(5, "11 11 11 11 11 11")))) << f.why();
    }
    BoardFixture f;
};

TEST_F(RefillTest, NewPieceThatCompletesALineIsRecoloured) {
    LevelManager& level = f.level();
    // Wherever the fill starts in the cycle of physics steps, it recolours what the new
    // piece actually chose.
    for (int framesBefore = 0; framesBefore < 3; ++framesBefore) {
        SCOPED_TRACE(framesBefore);
        // The empty cell's left, right and lower neighbours leave a new piece only colour 1,
        // the colour of the two pieces above it: it is bound to complete a column.
        ASSERT_TRUE(f.SetBoard({". 2 1 3 2 3", "2 3 1 2 3 2", "3 2 . 3 2 3", "2 3 0 2 3 2", "3 2 3 0 2 3"}));
        for (int i = 0; i < framesBefore; ++i) f.engine().RunFrame();

        level.ReGenLevel();
        EXPECT_TRUE(level.DragBlocked()) << "the fill holds the board";
        f.Advance(0.2);

        ASSERT_NE(f.Piece(2, 2), nullptr);
        EXPECT_TRUE(level.GetMatches(FindSeparating::NONE, 3).empty());
        EXPECT_FALSE(level.DragBlocked());
        EXPECT_EQ(level.gameStatus(), GameState::Playing);
    }
}

TEST_F(RefillTest, AfterACascadeOnlyFreshLinesAreRecoloured) {
    ASSERT_TRUE(f.SetBoard({". . . . . .", "1 1 1 . . .", ". . . . . .", ". . . 2 2 2", ". . . . . ."}));
    LevelManager& level = f.level();
    for (int col = 3; col < 6; ++col) f.Piece(col, 3)->justCreatedItem = true;
    // A cascade holds the board while it refills.
    level.DragBlocked(true);

    level.StartCoroutine(level.RegenMatches(true));
    EXPECT_TRUE(level.onlyFalling);
    f.Advance(0.2);

    const auto& lines = level.GetMatches(FindSeparating::NONE, 3);
    ASSERT_EQ(lines.size(), 1u) << "the old line is left to the cascade";
    EXPECT_EQ(lines[0][0]->square->row, 1);
    EXPECT_FALSE(level.onlyFalling);
    EXPECT_TRUE(level.DragBlocked()) << "the cascade releases the board itself";
}

}  // namespace
