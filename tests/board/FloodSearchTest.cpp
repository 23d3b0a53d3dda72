// The flood search: the run through one cell, and every run on the board.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"

namespace {

using Cell = CellPos;

// Six columns, five rows; the top-left cell holds the solid box of the first fill.
std::string Level() { return BoardFixture::LevelText(std::vector<std::string>(5, "11 11 11 11 11 11")); }

// Loads one locked board per test, so that sparse hand-made layouts stay as written while the
// searches run on them.
class FloodSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(Level())) << f.why();
        f.level().DragBlocked(true);  // keeps the move search from reshuffling these sparse boards
    }
    // This also runs when a test stops at a failed ASSERT, so the falling-only mode cannot leak
    // into the next test. The instance may be null if loading failed, hence the check.
    void TearDown() override {
        if (LevelManager::THIS) LevelManager::THIS->onlyFalling = false;
    }
    BoardFixture f;
};

// Shared by both tests: the single-cell search returns one arm of this L, while the search over
// the whole board finds both.
const std::vector<std::string> kL = {". . . . . .", ". 0 0 0 . .", ". 0 . . . .", ". 0 . . . .", ". . . . . ."};

struct AroundCase {
    const char* name;
    Cell start;
    FindSeparating separating;
    // Empty when no run of the minimum length passes through the start.
    std::vector<Cell> run;  // in the order the flood reaches the pieces
};

// With no direction given, the corner yields the vertical arm although a horizontal one of equal
// length exists. The list begins at the start cell and works outward, so the same row reads right
// to left from (3, 1).
const AroundCase kAround[] = {
    {"the corner of an L gives the vertical arm", {1, 1}, FindSeparating::NONE, {{1, 1}, {1, 2}, {1, 3}}},
    {"the corner, horizontally only", {1, 1}, FindSeparating::HORIZONTAL, {{1, 1}, {2, 1}, {3, 1}}},
    {"the end of the horizontal arm", {3, 1}, FindSeparating::NONE, {{3, 1}, {2, 1}, {1, 1}}},
    {"the end of the horizontal arm, vertically only", {3, 1}, FindSeparating::VERTICAL, {}},
    {"the foot of the vertical arm", {1, 3}, FindSeparating::NONE, {{1, 3}, {1, 2}, {1, 1}}},
};

TEST_F(FloodSearchTest, RunThroughOneCell) {
    ASSERT_TRUE(f.SetBoard(kL));
    for (const AroundCase& c : kAround) {
        SCOPED_TRACE(c.name);
        Square* start = f.Cell(c.start.first, c.start.second);
        // The 3 is the shortest run that counts. Searching vertically from (3, 1) reaches just
        // that one piece, so the result is empty.
        EXPECT_EQ(CellsOf(start->FindMatchesAround(c.separating, 3, nullptr)), c.run);
    }
}

struct BoardCase {
    const char* name;
    std::vector<std::string> board;
    // In the order the search finds them, and the comparison is sensitive to it, both between runs
    // and within one.
    std::vector<std::vector<Cell>> runs;
};

// In the L the second run starts at (2, 1), takes the left neighbour (1, 1) and then the right one
// (3, 1). On the third board the bomb and the ingredient leave pairs on either side, and two
// pieces are too few.
const BoardCase kBoards[] = {
    {"a board without a line of three",
     {". 1 2 1 2 1", "1 2 1 2 1 2", "2 1 2 1 2 1", "1 2 1 2 1 2", "2 1 2 1 2 1"},
     {}},
    // The corner took part in the vertical arm, yet the row still finds it from its own pieces.
    {"an L gives both arms", kL, {{{1, 1}, {1, 2}, {1, 3}}, {{2, 1}, {1, 1}, {3, 1}}}},
    {"a colour bomb and an ingredient break rows",
     {". . . . . .", "2 2 2b 2 2 .", ". . . . . .", ". 3 3 i 3 3", ". . . . . ."},
     {}},
    {"striped and package pieces count with their colour",
     {". . . . . .", ". . . . . .", ". 1h 1p 1 . .", ". . . . . .", ". . . . . ."},
     {{{1, 2}, {2, 2}, {3, 2}}}},
};

TEST_F(FloodSearchTest, EveryRunOnTheBoard) {
    for (const BoardCase& c : kBoards) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.SetBoard(c.board));
        std::vector<std::vector<Cell>> runs;
        // Pieces are turned into cells, so that a failure prints positions and not pointers.
        for (const auto& run : f.level().GetMatches(FindSeparating::NONE, 3)) runs.push_back(CellsOf(run));
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(FloodSearchTest, PiecesBeingDestroyedAreNoLinks) {
    ASSERT_TRUE(f.SetBoard({". . . . . .", ". 0 0 0 . .", ". . . . . .", ". . . . . .", ". . . . . ."}));
    // Taking out the middle piece leaves a single 0 on each side, though all three still stand on
    // the board.
    f.Piece(2, 1)->destroying = true;
    EXPECT_TRUE(f.level().GetMatches(FindSeparating::NONE, 3).empty());
}

TEST_F(FloodSearchTest, OnlyFallingCountsFreshPiecesOnly) {
    ASSERT_TRUE(f.SetBoard({". . . . . .", ". 0 0 0 . .", ". . . . . .", "1 1 1 . . .", ". . . . . ."}));
    LevelManager& level = f.level();
    // Marks the row of 1s as fresh and leaves the row of 0s unmarked. Both are proper runs of
    // three, so the mark alone tells them apart.
    for (int col = 0; col < 3; ++col) f.Piece(col, 3)->justCreatedItem = true;

    level.onlyFalling = true;
    std::vector<std::vector<Cell>> runs;
    for (const auto& run : level.GetMatches(FindSeparating::NONE, 3)) runs.push_back(CellsOf(run));
    EXPECT_EQ(runs, (std::vector<std::vector<Cell>>{{{0, 3}, {1, 3}, {2, 3}}}));

    // With the mode off, the same board gives both rows, which shows that the 0s were left out by
    // the mode and not by the layout.
    level.onlyFalling = false;
    EXPECT_EQ(level.GetMatches(FindSeparating::NONE, 3).size(), 2u);
}

}  // namespace
