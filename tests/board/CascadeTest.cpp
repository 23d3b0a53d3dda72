// The cascade as a player sees it: lines go, pieces fall (across holes, diagonally under
// solid boxes), the board refills, and the turn ends with the thriving blocks' spread.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScenarioBoard.h"
#include "TestSupport.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"

namespace {

using Rows = std::vector<std::string>;

// A board of plain cells, cols x rows.
Rows PlainGrid(int cols, int rows) {
    std::string line;
    // The separator goes in front of the tokens after the first, so three columns give "11 11 11"
    // with no stray space at either end.
    for (int c = 0; c < cols; ++c) line += c ? " 11" : "11";
    return Rows(static_cast<size_t>(rows), line);
}

// Counts pool entries whose object is alive and whose sprite is showing. Idle effects stay in the
// pool as well, so the pool's size says nothing about how many explosions are on screen.
int VisibleExplosions(const LevelManager& level) {
    int n = 0;
    for (const pw::ObjectRef& ref : level.itemExplPool)
        if (pw::GameObject* e = ref.get())
            if (auto* s = e->GetComponent<pw::SpriteRenderer>(); s && s->visible) ++n;
    return n;
}

// Every cell that can hold a piece holds one, and rests on its cell.
void ExpectFullAndResting(BoardFixture& f) {
    LevelManager& level = f.level();
    for (int row = 0; row < level.maxRows; ++row)
        for (int col = 0; col < level.maxCols; ++col) {
            Square* s = f.Cell(col, row);
            // Cells that cannot take a piece, such as holes and solid boxes, are passed over, so
            // the same check serves boards with obstacles.
            if (!s->CanGoInto()) continue;
            // A failed ASSERT leaves this helper but not the test that called it. Here it also
            // guards the dereferences below.
            ASSERT_NE(s->item, nullptr) << "no piece at (" << col << ", " << row << ")";
            // A resting piece sits 0.2 in front of its cell along z. Both positions are local, and
            // a piece still on its way down fails the comparison.
            pw::Vec3 rest = s->gameObject()->localPosition + pw::Vec3(0, 0, -0.2f);
            EXPECT_EQ(s->item->gameObject()->localPosition, rest) << "(" << col << ", " << row << ")";
            // The link must hold in both directions: the cell names the piece, and the piece names
            // the cell.
            EXPECT_EQ(s->item->square, s);
        }
}

// As a boost or the closing sequence does: the board is locked until the cascade ends.
void StartCascade(BoardFixture& f) {
    // The lock is set before the search starts. Releasing it is left to the end of the cascade,
    // which the first test below checks after settling.
    f.level().DragBlocked(true);
    f.level().FindMatches();
}

// Counts by the type a cell has now, not by the level text, so boxes and thriving blocks that came
// or went during play are included in the result.
int CountCells(BoardFixture& f, SquareTypes type) {
    int n = 0;
    for (Square* s : f.level().squaresArray)
        if (s->type == type) ++n;
    return n;
}

// Empty cells come back as null entries and are skipped, so the predicate may use its argument
// freely.
bool AnyPiece(BoardFixture& f, const std::function<bool(const Item&)>& match) {
    for (Item* item : f.level().GetItems())
        if (item && match(*item)) return true;
    return false;
}

}  // namespace

TEST(Cascade, RowOfThreeExplodesScoresAndRefills) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(PlainGrid(4, 3)))) << f.why();
    LayOutBoard(f, {"0 0 0 1",
                    "1 2 3 2",
                    "2 3 1 3"});
    // These are object references, not raw pointers: they turn false once their piece is
    // destroyed, which is what the check after settling relies on.
    std::vector<pw::Ref<Item>> line{f.Piece(0, 0), f.Piece(1, 0), f.Piece(2, 0)};
    // The score is a static of the level manager and is not tied to this board, so the test
    // compares a difference and not an absolute value.
    const int scoreBefore = LevelManager::Score;
    const uint64_t stepsBefore = f.level().cascadeSteps;

    StartCascade(f);
    EXPECT_TRUE(f.level().stopTime) << "the clock stands still while the cascade runs";
    // After 0.15 seconds the explosions are showing while the matched pieces still exist and are
    // marked as going. Waiting much longer would lose the pieces the next check looks at.
    f.Advance(0.15);
    EXPECT_EQ(VisibleExplosions(f.level()), 3);
    for (const auto& piece : line) EXPECT_TRUE(piece && piece->destroying);

    ASSERT_TRUE(f.Settle());
    for (const auto& piece : line) EXPECT_FALSE(piece) << "a matched piece stays on the board";
    // A lower bound, since the random refill may happen to form further lines and score more. The
    // same holds for the step count.
    EXPECT_GE(LevelManager::Score - scoreBefore, 3 * f.level().scoreForItem);
    EXPECT_GE(f.level().cascadeSteps - stepsBefore, 1u);
    ExpectFullAndResting(f);
    // Settling must leave no run of three behind, whatever colours the refill brought.
    EXPECT_TRUE(f.level().GetMatches(FindSeparating::NONE, 3).empty());
    EXPECT_FALSE(f.level().stopTime);
    EXPECT_FALSE(f.level().DragBlocked());
}

TEST(Cascade, AnExhaustedExplosionPoolOnlySkipsTheEffect) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(PlainGrid(4, 3)))) << f.why();
    LayOutBoard(f, {"0 0 0 1",
                    "1 2 3 2",
                    "2 3 1 3"});
    // Borrows effects without giving them back until the pool answers null. The cascade that
    // follows then finds no explosion left for its three pieces.
    int lent = 0;
    while (f.level().GetExplFromPool()) ++lent;
    EXPECT_EQ(lent, 20);
    std::vector<pw::Ref<Item>> line{f.Piece(0, 0), f.Piece(1, 0), f.Piece(2, 0)};

    StartCascade(f);
    ASSERT_TRUE(f.Settle()) << "the pieces' own destroy animation lets the cascade go on";
    for (const auto& piece : line) EXPECT_FALSE(piece);
    // Without effects the outcome is the same as with them: the line goes, and the board is
    // refilled and at rest.
    ExpectFullAndResting(f);
}

TEST(Cascade, FallingPiecesThatLineUpFourMakeAStripedPiece) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(PlainGrid(5, 5)))) << f.why();
    // Column 1 loses three 1s; the 0 above them drops into the gap of the bottom row.
    LayOutBoard(f, {"2 3 1 2 3",
                    "3 0 2 1 2",
                    "2 1 3 3 1",
                    "3 1 2 1 2",
                    "0 1 0 0 3"});
    const uint64_t stepsBefore = f.level().cascadeSteps;
    StartCascade(f);

    // Either orientation is accepted, because the four are completed by a fall and there is no
    // swap to set a direction.
    auto stripedZero = [](const Item& i) {
        return i.COLOR == 0 &&
               (i.currentType == ItemsTypes::HORIZONTAL_STRIPPED || i.currentType == ItemsTypes::VERTICAL_STRIPPED);
    };
    // Polled while the cascade runs, for up to ten seconds, because a later line could use up the
    // striped piece before the board settles.
    EXPECT_TRUE(f.engine().AdvanceUntil([&] { return AnyPiece(f, stripedZero); }, 10));
    ASSERT_TRUE(f.Settle());
    // The first step finds the column of 1s in rows 2 to 4. The 0 then drops from row 1 to row 4,
    // where the row reads 0 0 0 0 3, and the second step finds that.
    EXPECT_GE(f.level().cascadeSteps - stepsBefore, 2u) << "the four were found in a second detection step";
    ExpectFullAndResting(f);
}

TEST(Cascade, PiecesFallAcrossHoles) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11",
                                                "11 11 11",
                                                "11 00 11",
                                                "11 11 11"})))
        << f.why();
    LayOutBoard(f, {"2 3 2",
                    "3 0 3",
                    "0 . 2",
                    "1 1 1"});
    // The piece stands directly above the hole at (1, 2). When the 1 at (1, 3) goes, the next cell
    // that can take it is two rows down.
    pw::Ref<Item> overHole = f.Piece(1, 1);
    StartCascade(f);
    ASSERT_TRUE(f.Settle());

    // The tracked piece cannot be matched away: after the fall, rows 1 to 3 read 2 3 2, then 3 .
    // 3, then 0 0 2, so a new line can form only among the refills of row 0.
    ASSERT_TRUE(overHole);
    EXPECT_EQ(f.Piece(1, 3), overHole.get()) << "the piece crossed the hole in one fall";
    EXPECT_EQ(f.Piece(1, 2), nullptr);
    ExpectFullAndResting(f);
}

TEST(Cascade, AnIngredientReachingTheBottomRowLeavesTheBoard) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(PlainGrid(3, 3)))) << f.why();
    LayOutBoard(f, {"2 3 2",
                    "i 0 3",
                    "1 1 1"});
    // The ingredient starts one row above the bottom, over a 1 of the matching row. Clearing that
    // row drops it to (0, 2), with no line of its own involved.
    pw::Ref<Item> ingredient = f.Piece(0, 1);
    const uint64_t stepsBefore = f.level().cascadeSteps;
    StartCascade(f);
    ASSERT_TRUE(f.Settle());
    EXPECT_FALSE(ingredient) << "it was destroyed once it stood on the bottom row";
    EXPECT_GE(f.level().cascadeSteps - stepsBefore, 2u) << "one more step ran for it";
    // Pieces queued for destruction without a match must be used up by the extra step; a leftover
    // entry would outlive the cascade it belongs to.
    EXPECT_TRUE(f.level().destroyAnyway.empty());
    ExpectFullAndResting(f);
}

TEST(Cascade, PiecesSlideDiagonallyUnderSolidBoxesPreferringDownRight) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"14 11 14",
                                                "11 11 11",
                                                "11 11 11"})))
        << f.why();
    // Nothing falls past the boxes, so the cells under them fill only by sliding from the
    // middle column, which could go either way.
    LayOutBoard(f, {". 2 .",
                        ". 1 .",
                        ". 3 ."});
    // Two pieces are expected to move one column right and one row down: the middle one from (1,
    // 1) to (2, 2) and the top one from (1, 0) to (2, 1). The left column is then left to the new
    // pieces.
    pw::Ref<Item> top = f.Piece(1, 0), middle = f.Piece(1, 1), bottom = f.Piece(1, 2);
    StartCascade(f);
    ASSERT_TRUE(f.Settle());

    // The boxes must survive the cascade, or the cells below them could have been filled by a
    // straight fall and the test would show nothing about sliding.
    EXPECT_EQ(f.Cell(0, 0)->type, SquareTypes::SOLIDBLOCK);
    EXPECT_EQ(f.Cell(2, 0)->type, SquareTypes::SOLIDBLOCK);
    EXPECT_EQ(f.Piece(2, 2), middle.get()) << "down-right first";
    EXPECT_EQ(f.Piece(2, 1), top.get());
    EXPECT_EQ(f.Piece(1, 2), bottom.get()) << "the bottom row has nowhere to slide";
    ExpectFullAndResting(f);
}

// Empties a known set of cells, refills once and looks for the box on the fifth cell in refill
// order. With five empty cells the order is (0, 2), (0, 1), (0, 0), (1, 1), (1, 0), so the box
// lands on (1, 0). With six, column 1 is empty down to row 2 and the fifth cell is (1, 1).
TEST(Cascade, EveryFifthRefilledCellGetsASolidBox) {
    struct Case {
        const char* name;
        Rows board;
        bool gameOver;
        int boxCol, boxRow;  // -1: no box
    };
    // Refills scan columns left to right, each from the bottom row up.
    const std::vector<Case> cases = {
        {"four cells", {". . 1", ". 1 2", ". 2 0"}, false, -1, -1},
        {"five cells", {". . 1", ". . 2", ". 3 0"}, false, 1, 0},
        {"six cells", {". . 0", ". . 1", ". . 2"}, false, 1, 1},
        {"six cells after the clock ran out", {". . 0", ". . 1", ". . 2"}, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case keeps the refill count of one case from carrying over into the
        // next.
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(PlainGrid(3, 3)))) << f.why();
        LayOutBoard(f, c.board);
        // Set before the refill, so that the last case has the same six gaps as the one before it
        // and differs only in this flag.
        f.level().gameOver = c.gameOver;
        // The refill is called directly, without a cascade. Falling pieces would close the gaps
        // first and change which cell is the fifth.
        f.level().GenerateNewItems(true);

        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const bool box = col == c.boxCol && row == c.boxRow;
                EXPECT_EQ(f.Cell(col, row)->type, box ? SquareTypes::SOLIDBLOCK : SquareTypes::EMPTY) << col << "," << row;
                // One comparison covers both sides: the boxed cell must hold no piece, and the
                // other eight must hold one.
                EXPECT_EQ(f.Piece(col, row) == nullptr, box) << col << "," << row;
            }
    }
}

// The block at (3, 0) spreads at the end of a turn in which no thriving block was hit. In the
// second case the block at (3, 3) lies beside the matched 1 at (2, 3) and is destroyed, so of two
// blocks one remains and it takes nothing.
TEST(Cascade, ThrivingBlocksSpreadOncePerTurnUnlessOneWasHit) {
    struct Case {
        const char* name;
        Rows grid, board;
        // Counts the whole board, so a spread to an unexpected cell shows up even in the cases
        // that name no taken cell.
        int thrivingAfter;
        int takenCol, takenRow;  // the cell overgrown, or -1
    };
    // In the third case the match is column 0, rows 1 to 3, far from the block. Its two
    // neighbours, 3h on the left and 2v below, are striped and do not move, so there is no plain
    // piece to take.
    const std::vector<Case> cases = {
        {"far from the match: the bottom neighbour is taken",
         {"11 11 11 17", "11 11 11 11", "11 11 11 11", "11 11 11 11"},
         {"0 2 3 .", "2 3 0 2", "3 0 2 3", "1 1 1 0"},
         2, 3, 1},
        {"one hit by the match: the other does not spread either",
         {"11 11 11 17", "11 11 11 11", "11 11 11 11", "11 11 11 17"},
         {"0 2 3 .", "2 3 0 2", "3 0 2 3", "1 1 1 ."},
         1, -1, -1},
        {"only special neighbours: nothing to overgrow",
         {"11 11 11 17", "11 11 11 11", "11 11 11 11", "11 11 11 11"},
         {"0 2 3h .", "1 3 0 2v", "1 0 2 3", "1 2 0 1"},
         1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(c.grid))) << f.why();
        LayOutBoard(f, c.board);
        StartCascade(f);
        ASSERT_TRUE(f.Settle());
        EXPECT_EQ(CountCells(f, SquareTypes::THRIVING), c.thrivingAfter);
        if (c.takenCol >= 0) {
            EXPECT_EQ(f.Cell(c.takenCol, c.takenRow)->type, SquareTypes::THRIVING);
            // An overgrown cell loses its piece along with its old type.
            EXPECT_EQ(f.Piece(c.takenCol, c.takenRow), nullptr);
        }
        EXPECT_FALSE(f.level().thrivingBlockDestroyed) << "the mark lasts one turn";
    }
}

TEST(Cascade, ABonusPieceAddsFiveSecondsOnTimeLevelsOnly) {
    for (const LIMIT kind : {LIMIT::TIME, LIMIT::MOVES}) {
        SCOPED_TRACE(kind == LIMIT::TIME ? "time level" : "moves level");
        std::string text = BoardFixture::LevelText(PlainGrid(3, 3));
        // Both strings are eight characters long, so the rest of the text keeps its place. If the
        // pattern were missing, find would return npos and replace would throw.
        if (kind == LIMIT::TIME) text.replace(text.find("LIMIT 0/"), 8, "LIMIT 1/");
        BoardFixture f;
        ASSERT_TRUE(f.Load(text)) << f.why();
        ASSERT_EQ(f.level().limitType, kind);
        LayOutBoard(f, {"2 3 2",
                        "0 1 3",
                        "1 1 1"});
        // The bonus hangs as a child object on the middle piece of the matching bottom row, so it
        // is collected when that piece is destroyed.
        f.world().CreateObject("5sec", f.Piece(1, 2)->gameObject());
        const float timeleft = f.level().timeleft;
        const int limit = f.level().Limit;

        StartCascade(f);
        f.Advance(0.15);
        const int bonus = kind == LIMIT::TIME ? 5 : 0;
        // The near-exact comparison works because the clock stands still during a cascade: the
        // 0.15 seconds just played take nothing off the time left.
        EXPECT_FLOAT_EQ(f.level().timeleft, timeleft + static_cast<float>(bonus));
        EXPECT_EQ(f.level().Limit, limit + bonus);
        ASSERT_TRUE(f.Settle());
    }
}
