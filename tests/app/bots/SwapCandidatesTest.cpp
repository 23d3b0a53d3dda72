// The swaps a bot may make and what each would do, on tiny real boards: the list holds the
// exchanges the swap gesture lets stand and no other, and judging them leaves the board, its
// pieces' marks and the game's random generator exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LevelBoard.h"
#include "TestSupport.h"
#include "app/bots/SwapCandidates.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "level/LevelManager.h"

namespace {

using Rows = std::vector<std::string>;

struct Swap {
    int col, row;
    const char* dir;
    bool operator==(const Swap&) const = default;
};

// Tests x before y, and whatever is neither right, left nor up is called down. Up is positive y,
// although row numbers grow downwards.
std::string Name(const BotMove& m) { return m.dir.x > 0 ? "right" : m.dir.x < 0 ? "left" : m.dir.y > 0 ? "up" : "down"; }

// The level gives the squares and the board gives the pieces lying on them, so both are written
// with the same number of rows and columns. Failure to lay out the pieces is reported here,
// failure to load the level by the caller through f.why().
bool Load(BoardFixture& f, const Rows& level, const Rows& board) {
    if (!f.Load(BoardFixture::LevelText(level))) return false;
    std::string why;
    bool ok = false;
    LayOut(f.engine(), f.level(), board, why, ok);
    EXPECT_TRUE(ok) << why;
    return ok;
}

struct SwapCase {
    const char* name;
    Rows board;
    std::vector<Swap> moves;
};

const Rows kThreeByThree{"11 11 11", "11 11 11", "11 11 11"};

// The moves stand in the order PossibleSwaps must return them: by column, then row, with right
// before down. Each pair is named once, from its left or upper cell. The bomb at (1, 1) therefore
// has its left neighbour listed as (0, 1) right and its upper one as (1, 0) down. In the first
// board, the exchange down from (1, 0) leaves 0 0 0 above 1 1 1.
const SwapCase kCases[] = {
    {"one line of three to make", {"0 1 0", "1 0 1", "2 3 2"}, {{1, 0, "down"}}},
    {"no move at all", {"0 1 2", "1 2 3", "2 3 0"}, {}},
    {"two striped pieces side by side stand without a line", {"0h 1v 2", "1 2 3", "2 3 0"}, {{0, 0, "right"}}},
    {"a colour bomb goes with any plain neighbour", {"0 1 2", "1 b 3", "2 3 0"},
     {{0, 1, "right"}, {1, 0, "down"}, {1, 1, "right"}, {1, 1, "down"}}},
    {"two ingredients never", {"i i 2", "1 2 3", "2 3 0"}, {}},
};

class SwapListTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapListTest, ListsExactlyTheSwapsThatStand) {
    const SwapCase& c = GetParam();
    BoardFixture f;
    ASSERT_TRUE(Load(f, kThreeByThree, c.board)) << f.why();
    std::vector<Swap> got;
    std::vector<std::string> names;
    for (const BotMove& m : PossibleSwaps(f.level())) {
        names.push_back(Name(m));
        got.push_back({m.col, m.row, names.back().c_str()});
    }
    // Stops the test on a different length, since the loop below reads both lists by the same
    // index.
    ASSERT_EQ(got.size(), c.moves.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].col, c.moves[i].col) << i;
        EXPECT_EQ(got[i].row, c.moves[i].row) << i;
        EXPECT_EQ(names[i], c.moves[i].dir) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, SwapListTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A plain TEST can share this suite name because the parameterised cases run under
// Boards/SwapListTest.
TEST(SwapListTest, EveryListedSwapIsAcceptedByTheRealGesture) {
    const Rows board{"0 1 0 2", "1 0 1 3", "2 3 2 0", "3 0 3 1"};
    BoardFixture probe;
    ASSERT_TRUE(Load(probe, {"11 11 11 11", "11 11 11 11", "11 11 11 11", "11 11 11 11"}, board)) << probe.why();
    const std::vector<BotMove> moves = PossibleSwaps(probe.level());
    ASSERT_FALSE(moves.empty());
    for (const BotMove& m : moves) {
        // A swap that stands changes the board, so each move is played on a fresh copy of the one
        // the probe listed.
        BoardFixture f;
        ASSERT_TRUE(Load(f, {"11 11 11 11", "11 11 11 11", "11 11 11 11", "11 11 11 11"}, board)) << f.why();
        f.level().DragBlocked(false);
        const int before = f.level().moveID;
        std::string why;
        ASSERT_TRUE(DragPiece(f.level(), m.col, m.row, m.dir, 0.6f, why)) << why;
        // moveID goes up by one only for a swap that stands, which tells it apart from a drag that
        // was carried out but then undone.
        EXPECT_EQ(f.level().moveID, before + 1) << "the swap of (" << m.col << ", " << m.row << ") " << Name(m) << " slid back";
    }
}

TEST(JudgeSwapTest, LeavesTheBoardItsMarksAndTheGeneratorAsTheyWere) {
    BoardFixture f;
    ASSERT_TRUE(Load(f, {"11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11"},
                     {"0 0 1 0 0", "2 3 0 2 3", "3 1 2 3 1"}))
        << f.why();
    LevelManager& level = f.level();
    std::vector<std::pair<Item*, int>> before;
    // Keeps both the piece on each square and its nextType mark, with -1 for an empty square. The
    // snapshot comes before PossibleSwaps, so the listing is held to the same rule as the judging.
    for (Square* s : level.squaresArray) before.emplace_back(s->item, s->item ? static_cast<int>(s->item->nextType) : -1);
    // A copy, not a reference: it must stay at this point of the sequence while the engine's own
    // generator could move on.
    const pw::Random generator = f.engine().random();

    const std::vector<BotMove> moves = PossibleSwaps(level);
    ASSERT_FALSE(moves.empty());
    for (const BotMove& m : moves) JudgeSwap(level, m);

    for (size_t i = 0; i < level.squaresArray.size(); ++i) {
        Square* s = level.squaresArray[i];
        EXPECT_EQ(s->item, before[i].first) << "cell " << i;
        if (s->item) {
            EXPECT_EQ(static_cast<int>(s->item->nextType), before[i].second) << "cell " << i;
            // The link from piece to square is checked as well as the one from square to piece,
            // since an exchange put back on one side alone would leave them disagreeing.
            EXPECT_EQ(s->item->square, s) << "cell " << i;
        }
    }
    pw::Random expected = generator;
    // One value is drawn from each generator. They agree if the judging drew nothing, because a
    // single extra draw would have put the engine's a step ahead.
    EXPECT_EQ(f.engine().random().Value(), expected.Value());
}

TEST(JudgeSwapTest, CountsThePiecesAndTheSpecialPieceOfTheMatch) {
    BoardFixture f;
    // Down from (2, 0) makes a row of five: a colour bomb; down from (3, 1) a row of three.
    ASSERT_TRUE(Load(f, {"11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11"},
                     {"0 0 1 0 0", "2 3 0 1 2", "3 1 1 2 3"}))
        << f.why();
    // The 0 from (2, 1) rises into the gap of 0 0 1 0 0 and completes all five. Neither exchanged
    // piece is special itself, hence a specialSwap of 0.
    const SwapJudgement five = JudgeSwap(f.level(), {2, 0, {0, -1, 0}});
    EXPECT_EQ(five.destroyed, 5);
    EXPECT_EQ(five.bestSpecial, SpecialRank(ItemsTypes::BOMB));
    EXPECT_EQ(five.specialSwap, 0);
    // The 1 from (3, 1) drops into the bottom row and makes 3 1 1 1 3. A plain row of three earns
    // no special piece, so bestSpecial is 0.
    const SwapJudgement three = JudgeSwap(f.level(), {3, 1, {0, -1, 0}});
    EXPECT_EQ(three.destroyed, 3);
    EXPECT_EQ(three.bestSpecial, 0);
}

}  // namespace
