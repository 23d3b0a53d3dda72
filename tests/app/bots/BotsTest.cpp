// The bots' choices on tiny fixed boards: greedy takes the swap that does most by the game's
// own shape rules, random spreads its choices evenly over every move that stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "LevelBoard.h"
#include "TestSupport.h"
#include "app/bots/Bot.h"
#include "app/bots/SwapCandidates.h"
#include "level/LevelManager.h"

namespace {

using Rows = std::vector<std::string>;
using Cell = std::pair<int, int>;

const Rows kFiveByFive(5, "11 11 11 11 11");

// Returns false in two ways. A level that doesn't load leaves its reason in f.why(), while a board
// that can't be laid out is reported here through the EXPECT, so callers need only stop. The level
// comes first because LayOut puts the pieces on a level already loaded.
bool Load(BoardFixture& f, const Rows& board) {
    if (!f.Load(BoardFixture::LevelText(kFiveByFive))) return false;
    std::string why;
    bool ok = false;
    LayOut(f.engine(), f.level(), board, why, ok);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// The two cells a move exchanges.
std::vector<Cell> Exchanged(const BotMove& m) {
    // Rows count downwards while dir.y points up, so the row takes the direction with its sign
    // turned. A move from (2, 0) with dir.y = -1 exchanges (2, 0) and (2, 1).
    std::vector<Cell> cells{{m.col, m.row}, {m.col + static_cast<int>(m.dir.x), m.row - static_cast<int>(m.dir.y)}};
    // The same exchange can be named from either end. Sorting makes (2, 1) going up equal to (2,
    // 0) going down, so the pairs can be compared and used as map keys.
    std::sort(cells.begin(), cells.end());
    return cells;
}

std::unique_ptr<Bot> Make(const char* name, uint64_t seed = 7) {
    std::string why;
    std::unique_ptr<Bot> bot = MakeBot(name, BotContext{nullptr, 999, "", seed}, why);
    EXPECT_TRUE(bot) << why;
    return bot;
}

// Each board offers a row of four (down from (2, 0)) and one better swap, which greedy
// must take; `expected` is the pair of cells it exchanges, or a cell it must include.
struct GreedyCase {
    const char* name;
    Rows board;
    std::vector<Cell> expected;
    bool includesOnly = false;  // expected holds one cell the chosen swap must include
};

// In the last board, exchanging (3, 4) and (4, 4) turns the bottom row into 1 0 0 0 3. Its three
// 0s meet the 0s at (3, 2) and (3, 3) to form an L of five pieces. The bomb's board fixes only the
// bomb's own cell, since the test doesn't say which neighbour it should go with.
const GreedyCase kGreedy[] = {
    {"a row of four over rows of three",
     {"0 0 1 0 2", "2 3 0 2 1", "3 1 2 3 0", "1 2 3 1 3", "2 3 1 2 1"},
     {{2, 0}, {2, 1}}},
    {"two striped pieces over a row of four",
     {"0 0 1 0 2", "2 3 0 2 1", "3 1h 2v 3 0", "1 2 3 1 3", "2 3 1 2 1"},
     {{1, 2}, {2, 2}}},
    {"a colour bomb over a row of four",
     {"0 0 1 0 2", "2 3 0 2 1", "3 b 2 3 0", "1 2 3 1 3", "2 3 1 2 1"},
     {{1, 2}},
     true},
    {"an L that makes a package over a row of four",
     {"0 0 1 0 2", "2 3 0 2 1", "3 1 2 0 1", "1 2 3 0 2", "1 0 0 3 0"},
     {{3, 4}, {4, 4}}},
};

class GreedyTest : public ::testing::TestWithParam<GreedyCase> {};

TEST_P(GreedyTest, TakesTheSwapThatDoesMost) {
    const GreedyCase& c = GetParam();
    BoardFixture f;
    ASSERT_TRUE(Load(f, c.board)) << f.why();
    std::optional<BotMove> m = Make("greedy")->ChooseMove(f.level());
    ASSERT_TRUE(m);
    const std::vector<Cell> cells = Exchanged(*m);
    if (c.includesOnly)
        EXPECT_TRUE(std::find(cells.begin(), cells.end(), c.expected[0]) != cells.end())
            << "chose (" << m->col << ", " << m->row << ")";
    else
        EXPECT_EQ(cells, c.expected) << "chose (" << m->col << ", " << m->row << ")";
}

// GoogleTest takes only letters, digits and underscores in these names, so every other character
// becomes an underscore. Case names must still differ from each other after that.
INSTANTIATE_TEST_SUITE_P(Boards, GreedyTest, ::testing::ValuesIn(kGreedy), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(RandomBotTest, ChoosesEveryStandingMoveAboutEquallyOften) {
    BoardFixture f;
    ASSERT_TRUE(Load(f, {"0 0 1 0 2", "2 3 0 2 1", "3 1 2 3 0", "1 2 3 1 3", "2 3 1 2 1"})) << f.why();
    const std::vector<BotMove> moves = PossibleSwaps(f.level());
    ASSERT_GE(moves.size(), 3u);
    std::map<std::vector<Cell>, int> counts;
    // Every move starts at zero, so one that is never drawn stays in the map and fails the lower
    // bound below instead of going unnoticed.
    for (const BotMove& m : moves) counts[Exchanged(m)] = 0;
    std::unique_ptr<Bot> bot = Make("random");
    constexpr int kDraws = 3000;
    for (int i = 0; i < kDraws; ++i) {
        // One bot makes all the draws, because a new one with the same seed would repeat its first
        // choice. No move is played, so the list taken above holds for every draw.
        std::optional<BotMove> m = bot->ChooseMove(f.level());
        ASSERT_TRUE(m);
        auto it = counts.find(Exchanged(*m));
        ASSERT_NE(it, counts.end()) << "chose a move that does not stand";
        ++it->second;
    }
    // The even share of the draws. With ten moves it would be 300, and each count would have to
    // lie strictly between 210 and 390.
    const double expected = double(kDraws) / static_cast<double>(moves.size());
    for (const auto& [cells, n] : counts) {
        EXPECT_GT(n, expected * 0.7) << "(" << cells[0].first << ", " << cells[0].second << ")";
        EXPECT_LT(n, expected * 1.3) << "(" << cells[0].first << ", " << cells[0].second << ")";
    }
}

TEST(RandomBotTest, TheSameSeedMakesTheSameChoices) {
    BoardFixture f;
    ASSERT_TRUE(Load(f, {"0 0 1 0 2", "2 3 0 2 1", "3 1 2 3 0", "1 2 3 1 3", "2 3 1 2 1"})) << f.why();
    std::unique_ptr<Bot> a = Make("random", 11), b = Make("random", 11);
    // Both bots see the same unchanged board, so their seeds alone must carry them through the
    // same twenty choices in the same order.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Exchanged(*a->ChooseMove(f.level())), Exchanged(*b->ChooseMove(f.level())));
}

TEST(MakeBotTest, AnUnknownNameIsRefusedWithTheReason) {
    std::string why;
    EXPECT_FALSE(MakeBot("smart", BotContext{}, why));
    EXPECT_NE(why.find("smart"), std::string::npos);
}

}  // namespace
