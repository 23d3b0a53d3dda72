// The swap gesture through the real pointer: which exchanges stand, which slide back, how far
// the pointer must travel, and which stripe a four-in-a-line swap asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScenarioBoard.h"
#include "TestSupport.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

using Rows = std::vector<std::string>;

const pw::Vec3 kRight{1, 0, 0};

// A cast to a reference throws if the engine runs on another audio device, so a wrong set-up shows
// at once instead of as an empty history.
pw::NullAudioDevice& Speaker(BoardFixture& f) { return dynamic_cast<pw::NullAudioDevice&>(f.engine().audio()); }

// Looks through everything since the history was last cleared; LoadBoard clears it once the pieces
// are laid.
bool Played(BoardFixture& f, const std::string& clip) {
    const auto& h = Speaker(f).History();
    return std::find(h.begin(), h.end(), "sound:" + clip) != h.end();
}

// Where a piece rests on its cell: the cell's position with z lowered by 0.2. The tests compare it
// exactly, so a slide has to end on the spot and not merely near it.
pw::Vec3 Rest(BoardFixture& f, int col, int row) {
    return f.Cell(col, row)->gameObject()->localPosition + pw::Vec3(0, 0, -0.2f);
}

// A 4 x 3 board of plain cells, loaded and holding `board`, with the clock held still so
// that the limit shows only what swaps take from it.
bool LoadBoard(BoardFixture& f, const Rows& board) {
    if (!f.Load(BoardFixture::LevelText({"11 11 11 11", "11 11 11 11", "11 11 11 11"}))) return false;
    // Hands the board over locked, so it is unlocked below once the clock is stopped. Clearing the
    // sounds comes last, because laying out the board may have played some.
    LayOutBoard(f, board);
    f.level().stopTime = true;
    f.level().DragBlocked(false);
    Speaker(f).ClearHistory();
    return true;
}

}  // namespace

TEST(Swap, StandsOnlyWhenItMakesALineOrBringsABombAndRespectsIngredients) {
    struct Case {
        const char* name;
        Rows board;  // the piece at (0, 0) is dragged to the right
        bool stands;
    };
    // In the row case the swap gives 1 0 0 0, three zeros side by side. In the ingredient case the
    // 0 moves to the left and completes the first column, so the line is made by the piece that
    // was not dragged.
    const std::vector<Case> cases = {
        {"plain pieces making no line", {"0 1 2 3", "1 2 3 0", "2 3 0 1"}, false},
        {"plain piece completing a row", {"0 1 0 0", "1 2 3 1", "2 3 1 2"}, true},
        {"ingredient making room for a column", {"i 0 2 3", "0 1 3 2", "0 2 1 3"}, true},
        {"colour bomb with a plain piece", {"0b 1 2 3", "1 2 3 0", "2 3 0 1"}, true},
        {"colour bomb with an ingredient", {"0b i 2 3", "1 2 3 0", "2 3 0 1"}, false},
        {"two ingredients", {"i i 2 3", "1 2 3 0", "2 3 0 1"}, false},
        {"two colour bombs: counted, and the board frees again", {"0b 1b 2 3", "1 2 3 0", "2 3 0 1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(LoadBoard(f, c.board)) << f.why();
        LevelManager& level = f.level();
        // References instead of plain pointers, since a swap that stands may destroy either piece.
        pw::Ref<Item> dragged = f.Piece(0, 0), other = f.Piece(1, 0);
        const int limit = level.Limit, moves = level.moveID;
        const double start = f.engine().clock().time;

        std::string why;
        ASSERT_TRUE(DragPiece(level, 0, 0, kRight, 0.6f, why)) << why;

        if (c.stands) {
            // A swap that stands costs exactly one move. The clock is stopped, so nothing else can
            // lower the limit.
            EXPECT_EQ(level.moveID, moves + 1);
            EXPECT_EQ(level.Limit, limit - 1);
            EXPECT_TRUE(level.lastDraggedItem == dragged.get() || level.lastSwitchedItem == dragged.get());
            EXPECT_FALSE(Played(f, "wrongMatch"));
            // The cascade has to come to rest; for two colour bombs this is what shows that the
            // board frees again.
            ASSERT_TRUE(f.Settle());
        } else {
            EXPECT_FALSE(level.DragBlocked());
            EXPECT_EQ(level.moveID, moves);
            EXPECT_EQ(level.Limit, limit);
            EXPECT_TRUE(Played(f, "wrongMatch"));
            EXPECT_GE(f.engine().clock().time - start, 0.4) << "0.2 s there and 0.2 s back";
            // Both pieces must have survived the slide back before they are looked into.
            ASSERT_TRUE(dragged && other);
            EXPECT_EQ(f.Piece(0, 0), dragged.get());
            EXPECT_EQ(f.Piece(1, 0), other.get());
            // The link from piece to cell is checked besides the one from cell to piece, as the
            // exchange has to be undone on both sides.
            EXPECT_EQ(dragged->square, f.Cell(0, 0));
            EXPECT_EQ(dragged->gameObject()->localPosition, Rest(f, 0, 0));
            EXPECT_EQ(other->gameObject()->localPosition, Rest(f, 1, 0));
        }
    }
}

TEST(Swap, PointerMustTravelMoreThanATenthOfAUnit) {
    struct Case {
        float distance;
        bool swaps;
    };
    // A travel of exactly 0.1 must not swap, so the limit itself is excluded.
    for (const Case& c : {Case{0.05f, false}, Case{0.1f, false}, Case{0.11f, true}, Case{0.6f, true}}) {
        SCOPED_TRACE(c.distance);
        BoardFixture f;
        // Here the swap would complete a row, so the distance alone decides whether it happens.
        ASSERT_TRUE(LoadBoard(f, {"0 1 0 0", "1 2 3 1", "2 3 1 2"})) << f.why();
        const int moves = f.level().moveID;
        pw::Ref<Item> dragged = f.Piece(0, 0);

        std::string why;
        ASSERT_TRUE(DragPiece(f.level(), 0, 0, kRight, c.distance, why)) << why;
        EXPECT_EQ(f.level().moveID, moves + (c.swaps ? 1 : 0));
        if (!c.swaps) {
            EXPECT_FALSE(f.level().DragBlocked());
            EXPECT_EQ(f.Piece(0, 0), dragged.get());
            EXPECT_FALSE(dragged->dragThis) << "the release ends the drag";
        }
    }
}

TEST(Swap, DragsTowardTheBorderOrAnEmptyCellDoNothing) {
    BoardFixture f;
    ASSERT_TRUE(LoadBoard(f, {"0 1 2 .", "1 2 3 0", "2 3 0 1"})) << f.why();
    const int moves = f.level().moveID;
    std::string why;
    // From the corner the first two drags lead off the board, to the left and up. The third aims
    // at (3, 0), which is a cell without a piece.
    ASSERT_TRUE(DragPiece(f.level(), 0, 0, {-1, 0, 0}, 0.6f, why)) << why;
    ASSERT_TRUE(DragPiece(f.level(), 0, 0, {0, 1, 0}, 0.6f, why)) << why;
    ASSERT_TRUE(DragPiece(f.level(), 2, 0, kRight, 0.6f, why)) << why;
    EXPECT_EQ(f.level().moveID, moves);
    EXPECT_FALSE(f.level().DragBlocked());
    // Not even the sound of a refused swap may play: these drags start no exchange that would have
    // to slide back.
    EXPECT_TRUE(Speaker(f).History().empty()) << "no motion, no sound";
    EXPECT_EQ(f.Piece(2, 0)->gameObject()->localPosition, Rest(f, 2, 0));
}

TEST(Swap, HorizontalSwapCompletingAColumnOfFourMakesAHorizontalStripe) {
    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText({"11 11 11 11", "11 11 11 11", "11 11 11 11", "11 11 11 11"}))) << f.why();
    // Dragging the 0 at (0, 2) to the right puts it into column 1, which then holds four zeros.
    // The line is vertical, yet the stripe must be horizontal.
    LayOutBoard(f, {"1 0 2 3",
                    "2 0 3 1",
                    "0 3 1 2",
                    "3 0 2 1"});
    f.level().DragBlocked(false);
    pw::Ref<Item> dragged = f.Piece(0, 2);
    std::string why;
    ASSERT_TRUE(DragPiece(f.level(), 0, 2, kRight, 0.6f, why)) << why;
    ASSERT_TRUE(dragged);
    // At this point the piece is only marked; it takes the new type later, which is what the wait
    // below is for.
    EXPECT_EQ(dragged->nextType, ItemsTypes::HORIZONTAL_STRIPPED) << "oriented by the swap, not by the line";

    // Searches the whole board by colour and type, so it does not depend on where the striped
    // piece ends up.
    auto horizontalZero = [&] {
        for (Item* item : f.level().GetItems())
            if (item && item->COLOR == 0 && item->currentType == ItemsTypes::HORIZONTAL_STRIPPED) return true;
        return false;
    };
    EXPECT_TRUE(f.engine().AdvanceUntil(horizontalZero, 10));
    ASSERT_TRUE(f.Settle());
}

TEST(Swap, TheHandBoostLetsAnyExchangeStandForFree) {
    BoardFixture f;
    // The board from the case in which a plain swap makes no line and slides back, so it can stand
    // here only through the boost.
    ASSERT_TRUE(LoadBoard(f, {"0 1 2 3", "1 2 3 0", "2 3 0 1"})) << f.why();
    LevelManager& level = f.level();
    level.ActivatedBoost = BoostType::Hand;
    pw::Ref<Item> dragged = f.Piece(0, 0), other = f.Piece(1, 0);
    const int limit = level.Limit, moves = level.moveID;

    std::string why;
    ASSERT_TRUE(DragPiece(level, 0, 0, kRight, 0.6f, why)) << why;
    EXPECT_EQ(level.moveID, moves);
    EXPECT_EQ(level.Limit, limit);
    EXPECT_EQ(level.ActivatedBoost, BoostType::None) << "spent by the swap";
    EXPECT_FALSE(Played(f, "wrongMatch"));
    ASSERT_TRUE(f.Settle());
    // After settling the two pieces are still exchanged and no line has taken them away.
    EXPECT_EQ(f.Piece(1, 0), dragged.get());
    EXPECT_EQ(f.Piece(0, 0), other.get());
}
