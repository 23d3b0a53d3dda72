// Two boards side by side in one world, with no level controller above them: each plays on
// its own cells and pieces and reports to its own owner, as a bot looking ahead or a hint
// search would need.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BoardComponents.h"
#include "board/BoardNotation.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/LevelTextLoader.h"
#include "platform/Engine.h"

namespace {

using Rows = std::vector<std::string>;

// The owner a board reports to, recording what it heard.
class RecordingBoard : public Board {
public:
    // Stored exactly as set, with no rule about which state may follow which, so a test can put
    // the board into any state itself.
    GameState state = GameState::Playing;
    // These only grow and are never reset, so each test reads totals since its board was made.
    int score = 0, moves = 0, collected = 0, winLoseChecks = 0, fills = 0;

    GameState gameStatus() const override { return state; }
    void gameStatus(GameState s) override { state = s; }
    void PopupScore(int value, pw::Vec3, int) override { score += value; }
    // A null object is not counted, so collected is the number of real objects reported.
    void CheckCollectedTarget(pw::GameObject* obj) override { collected += obj ? 1 : 0; }
    void CheckWinLose() override { ++winLoseChecks; }
    void CountMove() override { ++moves; }
    // Returns the counter that CountMove raises, so the board reads back the moves it has reported
    // itself.
    int MoveCount() const override { return moves; }
    bool SwapWithoutMatch() const override { return false; }
    void AddTimeBonus(int) override {}
    void BoardFilled() override { ++fills; }
    void CascadeEnded(int) override {}
    // No level controller passes input on in this world, so each board has to handle the pointer
    // in its own update.
    void Update() override { HandleBoardPointer(); }
};

const char* kLevel =
    "MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11\n11 11 11\n11 11 11\n";
const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";

// Moving (2, 2) up makes the bottom row a line of 0s; nothing else lines up.
const Rows kOneMoveFromALine{"1 2 3", "2 3 0", "0 0 1"};

struct BoardTest : ::testing::Test {
    // The engine's world holds both boards, so the two pointers below are valid only as long as
    // the engine is.
    pw::Engine engine{pw::EngineOptions{}};
    RecordingBoard* left = nullptr;
    RecordingBoard* right = nullptr;

    void SetUp() override {
        RegisterBoardComponents();
        left = MakeBoard("Left", -3);
        right = MakeBoard("Right", 3);
        // MakeBoard returns null when the level or goals cannot be read. A fatal failure in SetUp
        // also keeps the test body from running, so the tests can use both pointers unchecked.
        ASSERT_TRUE(left && right);
        Lay(*left, kOneMoveFromALine);
        Lay(*right, kOneMoveFromALine);
    }

    // Makes a board component and a separate field object placed at x, then fills the board from
    // the shared level text. The order matters: the text supplies the size, the size fixes the
    // cell array, and GenerateLevel comes last.
    RecordingBoard* MakeBoard(const std::string& name, float x) {
        pw::World& world = engine.world();
        auto* board = world.CreateObject(name)->AddComponent<RecordingBoard>();
        pw::GameObject* field = world.CreateObject(name + "Field");
        field->localPosition = {x, 1, 0};
        field->localScale = {0.68f, 0.68f, 1};
        board->GameField = field;
        std::string error;
        std::optional<TargetLevel> goals = ParseTargetLevel(kGoals, "goals", error);
        // The goals are tested first, so they are dereferenced only when parsing gave a value.
        if (!goals || !ProcessGameDataFromString(kLevel, *board, &*goals).ok) return nullptr;
        // One empty slot per cell, 3 times 3 here. This has to follow the parsing above, which
        // sets maxCols and maxRows.
        board->squaresArray.assign(static_cast<size_t>(board->maxCols * board->maxRows), nullptr);
        board->GenerateLevel();
        return board;
    }

    void Lay(Board& board, const Rows& rows) {
        std::string why;
        ASSERT_TRUE(ApplyBoardNotation(board, rows, why)) << why;
    }

    // Gives false if the boards are not at rest within the time limit, so callers must assert the
    // result. Falling and vanishing pieces are checked on the left board only, because the tests
    // make their changes there.
    bool Settle() {
        return engine.AdvanceUntil([&] { return BoardStill(*left) && BoardStill(*right) && !Busy(*left); }, 30);
    }
    // Pieces still on their way down count as busy too, so a refill has landed.
    static bool Busy(const Board& board) { return !board.IsAllItemsFallDown() || !board.IsAllDestoyFinished(); }

    // One entry per cell in array order, empty where there is no piece, so two snapshots compare
    // cell by cell. The entries refer to the pieces themselves, so a replaced piece shows up even
    // if its colour is the same.
    static std::vector<pw::Ref<Item>> PiecesOf(const Board& board) {
        std::vector<pw::Ref<Item>> out;
        for (Square* s : board.squaresArray) out.emplace_back(s ? s->item : nullptr);
        return out;
    }
    // -1 marks a cell without a piece. This is compared alongside the pieces because a piece can
    // stay in place and still be recoloured.
    static std::vector<int> ColoursOf(const Board& board) {
        std::vector<int> out;
        for (Square* s : board.squaresArray) out.push_back(s && s->item ? s->item->COLOR : -1);
        return out;
    }
};

TEST_F(BoardTest, EachCellAndPieceBelongsToTheBoardThatMadeIt) {
    for (RecordingBoard* board : {left, right})
        for (Square* s : board->squaresArray) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->board, board);
            ASSERT_NE(s->item, nullptr);
            EXPECT_EQ(s->item->board, board);
            // The last column has no right neighbour; the board is then compared with itself and
            // passes. Elsewhere a link into the other board would fail.
            EXPECT_EQ(s->GetNeighborRight() ? s->GetNeighborRight()->board : board, board);
        }
    // Nine is one board's 3 times 3 cells; a list shared by both boards would hold 18.
    EXPECT_EQ(left->Pieces().size(), 9u);
    EXPECT_EQ(right->Pieces().size(), 9u);
}

TEST_F(BoardTest, ASwapOnOneBoardCascadesThereAndReportsToItsOwnerOnly) {
    const std::vector<pw::Ref<Item>> untouched = PiecesOf(*right);
    const std::vector<int> colours = ColoursOf(*right);
    std::string why;
    // The drag swaps the 1 at (2, 2) with the 0 above it, turning the bottom row from 0 0 1 into 0
    // 0 0. Up is +y in the world, although row numbers grow downwards.
    ASSERT_TRUE(DragPiece(*left, 2, 2, {0, 1, 0}, 0.6f, why)) << why;
    ASSERT_TRUE(Settle());

    EXPECT_EQ(left->moves, 1);
    // Three pieces cleared, each scored once. The exact figures here and below also rely on the
    // refill not completing a second line, which would add to both.
    EXPECT_EQ(left->score, 3 * left->scoreForItem);
    EXPECT_EQ(left->collected, 3);
    EXPECT_EQ(left->winLoseChecks, 1);
    for (int col = 0; col < 3; ++col) EXPECT_NE(left->GetSquare(col, 2)->item, nullptr) << "refilled";

    EXPECT_EQ(right->moves, 0);
    EXPECT_EQ(right->score, 0);
    EXPECT_EQ(right->collected, 0);
    EXPECT_EQ(right->winLoseChecks, 0);
    // The first check catches pieces that were replaced or moved, the second catches pieces that
    // kept their place but changed colour.
    EXPECT_EQ(PiecesOf(*right), untouched);
    EXPECT_EQ(ColoursOf(*right), colours);
}

TEST_F(BoardTest, AReshuffleReplacesOnlyItsOwnBoardsPieces) {
    const std::vector<pw::Ref<Item>> leftBefore = PiecesOf(*left);
    const std::vector<pw::Ref<Item>> rightBefore = PiecesOf(*right);
    // The state is set before the reshuffle starts, so the wait below cannot succeed on the
    // Playing value that the board began with; something has to set it back.
    left->gameStatus(GameState::RegenLevel);
    left->ReGenLevel();
    ASSERT_TRUE(engine.AdvanceUntil([&] { return left->state == GameState::Playing && !left->DragBlocked(); }, 10));
    ASSERT_TRUE(Settle());
    // The old pieces fade out for a second while the new ones fall in.
    engine.Advance(1.1);

    for (const pw::Ref<Item>& piece : leftBefore) EXPECT_FALSE(piece) << "a faded-out piece of the reshuffled board";
    // The refill's fifth cell takes a solid box instead of a piece, as on every fresh board.
    for (Square* s : left->squaresArray) {
        // A cell that cannot take a piece, such as the one with the box, is rightly empty and is
        // skipped.
        if (!s->CanGoInto()) continue;
        EXPECT_NE(s->item, nullptr) << "refilled";
    }
    // The right board was built and laid out in the same way and still counts 0 fills, so both of
    // these come from the reshuffle.
    EXPECT_EQ(left->fills, 2);
    EXPECT_EQ(PiecesOf(*right), rightBefore);
    EXPECT_EQ(right->fills, 0);
}

}  // namespace
