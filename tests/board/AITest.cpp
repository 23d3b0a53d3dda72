// The possible-move search, its hint and the reshuffle of a board without moves.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestSupport.h"
#include "board/AI.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Animation.h"
#include "platform/Engine.h"

namespace {

using Cell = CellPos;

constexpr pw::Vec2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

// Six columns, five rows of plain cells; "13" cages a cell. Filling the board puts a solid
// box on the top-left cell (the fifth in refill order), so the boards leave it empty.
std::string Level(const std::vector<Cell>& cages = {}) {
    std::vector<std::string> grid(5, "11 11 11 11 11 11");
    for (const Cell& c : cages) grid[static_cast<size_t>(c.second)].replace(static_cast<size_t>(c.first) * 3, 2, "13");
    return BoardFixture::LevelText(grid);
}

Cell CellOf(const Item* item) { return {item->square->col, item->square->row}; }


// The only move: lift the 0 from the bottom row into the column above it.
const std::vector<std::string> kBottomRowMove = {". . . . . .", ". . . 0 . .", ". . . 0 . .", ". . . 1 . .",
                                                 ". . . 0 . ."};

struct MoveCase {
    const char* name;
    std::vector<Cell> cages;
    std::vector<std::string> board;
    bool found;
    Cell mover;
    pw::Vec2 direction;
    std::vector<Cell> items;  // the moving piece and the two it lines up with, as the hint lists them
    CombineType shape = CombineType::LShape;
};

const MoveCase kMoves[] = {
    {"a column completed from the bottom row", {}, kBottomRowMove, true, {3, 4}, kUp, {{3, 4}, {3, 2}, {3, 1}}},
    {"a caged moving piece", {{3, 4}}, kBottomRowMove, false, {}, {}, {}},
    {"caged pieces in the line", {{3, 1}, {3, 2}}, kBottomRowMove, true, {3, 4}, kUp, {{3, 4}, {3, 2}, {3, 1}}},
    {"a caged target cell", {{3, 3}}, kBottomRowMove, false, {}, {}, {}},
    {"two in the column and one beside: the side piece moves in",
     {},
     {". . . . . .", ". . 0 . . .", ". 0 1 . . .", ". . 0 . . .", ". . . . . ."},
     true, {1, 2}, kRight, {{2, 3}, {2, 1}, {1, 2}}, CombineType::VShape},
    {"two in the row and one below: the lower piece moves up",
     {},
     {". . . . . .", ". . . . . .", ". 0 1 0 . .", ". . 0 . . .", ". . . . . ."},
     true, {2, 3}, kUp, {{2, 3}, {1, 2}, {3, 2}}, CombineType::VShape},
    {"isolated pieces", {}, {". 1 . 2 . .", "0 . 3 . 1 .", ". 2 . 0 . 3", "3 . 1 . 2 .", ". 0 . 3 . 1"}, false, {}, {}, {}},
};

TEST(AIMoveSearch, FindsTheFirstMoveInSearchOrder) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(f.Load(Level(c.cages))) << f.why();
        f.level().DragBlocked(true);  // the background search waits; the test searches itself
        ASSERT_TRUE(f.SetBoard(c.board));
        AI* ai = AI::THIS;
        ASSERT_NE(ai, nullptr);

        ASSERT_EQ(ai->FindPossibleMove(), c.found);
        if (!c.found) continue;
        EXPECT_EQ(CellOf(ai->tipItem), c.mover);
        EXPECT_EQ(ai->vDirection, c.direction);
        EXPECT_EQ(CellsOf(ai->nextMoveItems), c.items);
        EXPECT_EQ(ai->combineType, c.shape);
    }
}

TEST(AIMoveSearch, IdlePlayerSeesTheHint) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(Level())) << f.why();
    ASSERT_TRUE(f.SetBoard(kBottomRowMove));
    std::vector<pw::Ref<Item>> line{f.Piece(3, 4), f.Piece(3, 2), f.Piece(3, 1)};

    // A search cycle waits 1 s, the hint another 1 s.
    f.Advance(2.5);

    EXPECT_EQ(f.level().gameStatus(), GameState::Playing);
    EXPECT_FALSE(f.world().FindPath("Canvas/NoMoreMatches")->activeSelf());
    for (const pw::Ref<Item>& item : line) {
        ASSERT_TRUE(item);
        EXPECT_EQ(item->anim->CurrentState(), "tip");
    }
    EXPECT_EQ(f.Piece(3, 3)->anim->CurrentState(), "idle") << "the target cell's piece does not move itself";
}

TEST(AIMoveSearch, BoardWithoutMovesIsReshuffledKeepingSpecialPiecesAndIngredients) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(Level())) << f.why();
    // No piece touches another, so no swap can line three up.
    ASSERT_TRUE(f.SetBoard({". 1 . 2 . .", "0h . 3 . 1 .", ". 2 . i . 3", "3 . 1 . 2 .", ". 0 . 3 . 1"}));
    pw::Ref<Item> striped = f.Piece(0, 1);
    pw::Ref<Item> ingredient = f.Piece(3, 2);
    pw::Ref<Item> plain = f.Piece(1, 0);
    LevelManager& level = f.level();

    ASSERT_TRUE(f.engine().AdvanceUntil([&] { return level.gameStatus() == GameState::RegenLevel; }, 3));
    EXPECT_TRUE(f.world().FindPath("Canvas/NoMoreMatches")->activeSelf());
    ASSERT_TRUE(f.engine().AdvanceUntil([&] { return level.gameStatus() == GameState::Playing; }, 5));
    ASSERT_TRUE(f.Settle());

    ASSERT_TRUE(striped);
    EXPECT_EQ(f.Piece(0, 1), striped.get());
    EXPECT_EQ(striped->currentType, ItemsTypes::HORIZONTAL_STRIPPED);
    ASSERT_TRUE(ingredient);
    EXPECT_EQ(f.Piece(3, 2), ingredient.get());
    EXPECT_NE(f.Piece(1, 0), plain.get()) << "plain pieces are replaced";
    for (int row = 0; row < level.maxRows; ++row)
        for (int col = 0; col < level.maxCols; ++col) {
            if (f.Cell(col, row)->CanGoInto()) {
                EXPECT_NE(f.Piece(col, row), nullptr) << col << ", " << row;
            }
        }
    EXPECT_TRUE(level.GetMatches(FindSeparating::NONE, 3).empty());
}

TEST(AIMoveSearch, AReshuffleCutShortByTheClockScoresNothingAndBreaksNoBox) {
    // The clock runs out while the "no more matches" label shows, or just as the reshuffle's
    // new pieces come in; either way the level closes with nothing scored and the box standing.
    struct Case {
        const char* name;
        double secondsLeft;  // from the moment the label shows; the board is cleared after 1 s
    };
    const Case cases[] = {
        {"before the board is cleared", 0.3},
        {"while the new pieces come in", 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(f.Load(Level())) << f.why();
        LevelManager& level = f.level();
        ASSERT_EQ(f.Cell(0, 0)->type, SquareTypes::SOLIDBLOCK);
        // No piece touches another and none is special; two plain pieces sit beside the box.
        ASSERT_TRUE(f.SetBoard({". 1 . 2 . .", "0 . 3 . 1 .", ". 2 . 0 . 3", "3 . 1 . 2 .", ". 0 . 3 . 1"}));
        LevelManager::Score = 0;

        ASSERT_TRUE(f.engine().AdvanceUntil([&] { return level.gameStatus() == GameState::RegenLevel; }, 3));
        level.timeleft = static_cast<float>(c.secondsLeft);
        ASSERT_TRUE(f.engine().AdvanceUntil([&] { return level.gameStatus() == GameState::Win; }, 60));

        EXPECT_EQ(LevelManager::Score, 0);
        EXPECT_EQ(level.stars, 0);
        EXPECT_EQ(f.Cell(0, 0)->type, SquareTypes::SOLIDBLOCK) << "the box beside the plain pieces stands";
    }
}

}  // namespace
