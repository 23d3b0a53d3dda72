// The look-ahead bot against greedy on fixed boards: each bot's chosen swap is played on a
// fresh copy of the board and the points it brings are compared. The top row is undestroyable,
// so no piece is ever refilled and each swap's outcome is exact: the cascade the look-ahead
// saw on its own board is the one the real board plays.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../platform/TempFolder.h"
#include "LevelBoard.h"
#include "TestSupport.h"
#include "app/bots/Bot.h"
#include "board/PointerGestures.h"
#include "level/LevelManager.h"

namespace {

using Rows = std::vector<std::string>;

const Rows kGrid{"16 16 16 16 16", "11 11 11 11 11", "11 11 11 11 11",
                 "11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 11"};

struct Played {
    BotMove move;
    int score = 0;
};

struct LookaheadTest : ::testing::Test {
    pw::test::TempFolder temp;
    std::string levelFile = (temp.path() / "sealed.txt").string();

    void SetUp() override {
        std::ofstream(levelFile) << BoardFixture::LevelText(kGrid);
        std::ofstream(temp.path() / "sealed.json") << BoardFixture::kScoreGoal;
    }

    static bool Load(BoardFixture& f, const Rows& board) {
        if (!f.Load(BoardFixture::LevelText(kGrid))) return false;
        std::string why;
        bool ok = false;
        LayOut(f.engine(), f.level(), board, why, ok);
        EXPECT_TRUE(ok) << why;
        return ok;
    }

    // The bot's choice on the board, and the points that swap earns once the board is still.
    Played Play(const char* name, const Rows& board) {
        Played p;
        std::optional<BotMove> move;
        {
            BoardFixture f;
            if (!Load(f, board)) {
                ADD_FAILURE() << f.why();
                return p;
            }
            std::string why;
            std::unique_ptr<Bot> bot = MakeBot(name, BotContext{nullptr, 999, levelFile, 5}, why);
            if (!bot) {
                ADD_FAILURE() << why;
                return p;
            }
            move = bot->ChooseMove(f.level());
        }
        if (!move) {
            ADD_FAILURE() << name << " saw no move";
            return p;
        }
        p.move = *move;
        BoardFixture f;
        if (!Load(f, board)) return p;
        std::string why;
        EXPECT_TRUE(DragPiece(f.level(), move->col, move->row, move->dir, 0.6f, why)) << why;
        EXPECT_TRUE(f.Settle());
        p.score = LevelManager::Score;
        return p;
    }
};

struct BoardCase {
    const char* name;
    Rows rows;
    bool lookaheadGainsMore;  // a board where greedy's rule misses the better swap
};

// Boards drawn at random (no line standing), kept for what greedy does on them.
const BoardCase kBoards[] = {
    {"a swap whose falls set off two more matches",
     {". . . . .", "3 0 3 1 0", "0 3 3 2 3", "0 3 2 3 1", "2 0 3 0 0", "0 2 2 3 3"},
     true},
    {"the lower of two matches, whose falls line up more",
     {". . . . .", "0 2 1 1 0", "0 2 3 3 2", "3 3 1 2 0", "0 2 3 3 2", "1 0 2 1 3"},
     true},
    {"a board where greedy's swap is already the best",
     {". . . . .", "0 1 0 0 1", "3 3 2 1 0", "2 3 3 2 1", "1 1 3 0 0", "1 3 0 2 0"},
     false},
    {"two striped pieces together",
     {". . . . .", "0 3 1 0 3", "1 0 3 1 0", "3 1h 2v 3 1", "0 3 1 0 3", "1 0 3 1 0"},
     false},
    {"a colour bomb beside a plain piece",
     {". . . . .", "0 3 1 0 3", "1 0 3 1 0", "3 b 2 3 1", "0 3 1 0 3", "1 0 3 1 0"},
     false},
};

TEST_F(LookaheadTest, NeverChoosesASwapWorseThanGreedy) {
    for (const BoardCase& b : kBoards) {
        SCOPED_TRACE(b.name);
        const Played greedy = Play("greedy", b.rows);
        const Played lookahead = Play("lookahead", b.rows);
        EXPECT_GT(greedy.score, 0);
        EXPECT_GE(lookahead.score, greedy.score)
            << "greedy (" << greedy.move.col << ", " << greedy.move.row << ") scored " << greedy.score << ", lookahead ("
            << lookahead.move.col << ", " << lookahead.move.row << ") " << lookahead.score;
        if (b.lookaheadGainsMore) {
            EXPECT_GT(lookahead.score, greedy.score);
        }
    }
}

// Every try changes the second board beyond its pieces (a thriving block spreads after a
// move that spares it); the next decision must still see the real board, not the leftovers.
TEST(LookaheadThrivingTest, LaterDecisionsOnTheSameBoardChooseAsTheFirst) {
    const Rows grid{"16 16 16 16 16", "11 11 11 11 11", "11 11 11 11 11",
                    "11 11 11 11 11", "11 11 11 11 11", "11 11 11 11 17"};
    const Rows board{". . . . .", "3 0 3 1 0", "0 3 3 2 3", "0 3 2 3 1", "2 0 3 0 0", "0 2 2 3 ."};
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "thriving.txt").string();
    std::ofstream(file) << BoardFixture::LevelText(grid);
    std::ofstream(temp.path() / "thriving.json") << BoardFixture::kScoreGoal;

    BoardFixture f;
    ASSERT_TRUE(f.Load(BoardFixture::LevelText(grid))) << f.why();
    std::string why;
    bool ok = false;
    LayOut(f.engine(), f.level(), board, why, ok);
    ASSERT_TRUE(ok) << why;
    std::unique_ptr<Bot> greedy = MakeBot("greedy", BotContext{nullptr, 999, file, 5}, why);
    std::unique_ptr<Bot> lookahead = MakeBot("lookahead", BotContext{nullptr, 999, file, 5}, why);
    ASSERT_TRUE(greedy && lookahead) << why;
    const std::optional<BotMove> g = greedy->ChooseMove(f.level());
    const std::optional<BotMove> first = lookahead->ChooseMove(f.level());
    ASSERT_TRUE(g && first);
    auto same = [](const BotMove& a, const BotMove& b) { return a.col == b.col && a.row == b.row && a.dir == b.dir; };
    // The swap whose falls set off more matches, not the one greedy's rule picks.
    EXPECT_FALSE(same(*g, *first)) << "(" << first->col << ", " << first->row << ")";
    for (int i = 0; i < 3; ++i) {
        const std::optional<BotMove> again = lookahead->ChooseMove(f.level());
        ASSERT_TRUE(again);
        EXPECT_TRUE(same(*first, *again)) << "decision " << i + 2 << ": (" << again->col << ", " << again->row << ") after ("
                                          << first->col << ", " << first->row << ")";
    }
}

}  // namespace
