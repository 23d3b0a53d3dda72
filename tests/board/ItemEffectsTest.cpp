// Special pieces as a player meets them on tiny real boards: what a striped piece, a package
// and a colour bomb destroy when they go, and what each pairing of a swap does.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ScenarioBoard.h"
#include "TestSupport.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Devices.h"
#include "platform/Engine.h"

namespace {

using Rows = std::vector<std::string>;
using Cells = std::set<CellPos>;

const pw::Vec3 kRight{1, 0, 0};

Rows PlainGrid(int cols, int rows) {
    std::string line;
    for (int c = 0; c < cols; ++c) line += c ? " 11" : "11";
    return Rows(static_cast<size_t>(rows), line);
}

// Casting to a reference throws std::bad_cast if the engine runs another audio device, so a wrong
// setup cannot pass for a sound that was not played.
pw::NullAudioDevice& Speaker(BoardFixture& f) { return dynamic_cast<pw::NullAudioDevice&>(f.engine().audio()); }

// Searches the whole history since it was last cleared, so it tells that a clip was played but
// neither when nor how often.
bool Played(BoardFixture& f, const std::string& clip) {
    const auto& h = Speaker(f).History();
    return std::find(h.begin(), h.end(), "sound:" + clip) != h.end();
}

// Every piece of the board, by the cell it stood on when the scenario began.
struct Snapshot {
    // The references turn false when a piece is destroyed, so a snapshot stays usable after the
    // board has been emptied and refilled.
    std::vector<std::pair<CellPos, pw::Ref<Item>>> pieces;

    explicit Snapshot(BoardFixture& f) {
        for (int row = 0; row < f.level().maxRows; ++row)
            for (int col = 0; col < f.level().maxCols; ++col)
                if (Item* item = f.Piece(col, row)) pieces.push_back({{col, row}, item});
    }
    // The cells whose piece is gone or going.
    Cells Hit() const {
        Cells out;
        // A piece counts as hit both while it is going and after it is gone. It is reported under
        // its first cell, wherever it has fallen since, so expected cells are written for the
        // board before the action.
        for (const auto& [cell, ref] : pieces)
            if (!ref || ref->destroying) out.insert(cell);
        return out;
    }
};

bool LoadPlain(BoardFixture& f, int cols, int rows, const Rows& board) {
    // A failed load is returned as false, so the test itself can stop and print the reason.
    if (!f.Load(BoardFixture::LevelText(PlainGrid(cols, rows)))) return false;
    LayOutBoard(f, board);
    // Stops the clock, so that time passing in the test does not use up the level's time.
    f.level().stopTime = true;
    // Sounds from loading and laying out the board are dropped; Played then answers for the action
    // under test.
    Speaker(f).ClearHistory();
    return true;
}

// As the cascade does when a piece is in a shape.
void Destroy(BoardFixture& f, int col, int row) {
    Item* item = f.Piece(col, row);
    // An ASSERT needs a function returning void, and it ends this helper alone.
    ASSERT_NE(item, nullptr);
    item->DestroyItem(true, "", false);
}

// The board is still and full again once a cascade has dealt with the holes.
void SettleWithCascade(BoardFixture& f) {
    // Destroying pieces by hand leaves holes without a cascade to fill them. This starts one under
    // the lock, as play does, and waits for it.
    f.level().DragBlocked(true);
    f.level().FindMatches();
    ASSERT_TRUE(f.Settle());
}

Cells Row(int row, int cols) {
    Cells out;
    for (int c = 0; c < cols; ++c) out.insert({c, row});
    return out;
}

Cells Column(int col, int rows) {
    Cells out;
    for (int r = 0; r < rows; ++r) out.insert({col, r});
    return out;
}

// The first set is taken by value, so the caller's set stays as it was and calls can be nested.
Cells Join(Cells a, const Cells& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A 5 x 5 board without a line, the centre piece replaced by `centre`.
Rows FiveByFive(const std::string& centre) {
    return {"1 2 1 2 1",
            "2 1 2 1 2",
            "1 2 " + centre + " 2 1",
            "2 1 2 1 2",
            "1 2 1 2 1"};
}

}  // namespace

// The colour picks the effect: 0 clears the column, 1 the row, 2 the surrounding 3 x 3 area, and 3
// both row and column. Each colour is tried with both kinds of stripes and must give the same
// result.
TEST(ItemEffects, AStripedPieceFiresTheEffectOfItsColourWhateverItsStripes) {
    const Cells area{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    struct Case {
        const char* piece;
        Cells hit;
        const char* sound;
        // A turn of 90 belongs to a cleared column and 0 to a cleared row. Colour 3 shows both,
        // the column's beam first, and colour 2 shows none.
        std::vector<float> beams;  // the line beams shown, by their turn
    };
    const std::vector<Case> cases = {
        {"0h", Column(2, 5), "strippedExplosion", {90}},
        {"0v", Column(2, 5), "strippedExplosion", {90}},
        {"1h", Row(2, 5), "strippedExplosion", {0}},
        {"1v", Row(2, 5), "strippedExplosion", {0}},
        {"2h", area, "destroyPackage", {}},
        {"2v", area, "destroyPackage", {}},
        {"3h", Join(Row(2, 5), Column(2, 5)), "strippedExplosion", {90, 0}},
        {"3v", Join(Row(2, 5), Column(2, 5)), "strippedExplosion", {90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        BoardFixture f;
        ASSERT_TRUE(LoadPlain(f, 5, 5, FiveByFive(c.piece))) << f.why();
        f.Advance(0.05);  // a frame shows the colour the effect reads
        // Taken after the frame and right before the destruction, so whatever it reports as hit
        // was hit by the effect.
        Snapshot before(f);
        Destroy(f, 2, 2);
        // Checked without advancing time: the whole area is marked as going within the call
        // itself.
        EXPECT_EQ(before.Hit(), c.hit);
        EXPECT_TRUE(Played(f, c.sound));
        std::vector<float> beams;
        for (pw::GameObject* beam : f.world().FindWithTag("LineBeam")) {
            beams.push_back(beam->localRotation);
            EXPECT_EQ(beam->Position().x, f.Cell(2, 2)->gameObject()->Position().x) << "centred on the piece";
        }
        EXPECT_EQ(beams, c.beams);
        SettleWithCascade(f);
        EXPECT_TRUE(f.world().FindWithTag("LineBeam").empty()) << "a beam is gone after a second";
    }
}

TEST(ItemEffects, ALineClearSparesBombsAndIngredientsAndHitsEveryBoxAndThrivingBlockOfItsLine) {
    // The striped piece stands at `striped`; along its line lie a bomb, an ingredient, solid
    // boxes (4) and a thriving block (7), all in `obstacles`.
    struct Case {
        const char* name;
        Rows grid, pieces;
        CellPos striped, bomb, ingredient;
        std::vector<CellPos> obstacles;
    };
    // The obstacles alternate with the bomb and the ingredient along the line, and the last box
    // lies at its far end. The first box therefore must not stop the effect, nor may the two
    // spared pieces.
    const std::vector<Case> cases = {
        {"a row, colour 1",
         {"11 11 11 11 11 11", "11 14 11 17 11 14", "11 11 11 11 11 11"},
         {"2 3 2 3 2 3", "1h . b . i .", "3 2 3 2 3 2"},
         {0, 1}, {2, 1}, {4, 1}, {{1, 1}, {3, 1}, {5, 1}}},
        {"a column, colour 0",
         {"11 11 11", "11 14 11", "11 11 11", "11 17 11", "11 11 11", "11 14 11"},
         {"2 0v 3", "3 . 2", "2 b 3", "3 . 2", "2 i 3", "3 . 2"},
         {1, 0}, {1, 2}, {1, 4}, {{1, 1}, {1, 3}, {1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        // Loads directly, because these grids carry obstacles that the plain helper cannot
        // describe. The clock is therefore stopped here as well.
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(c.grid))) << f.why();
        LayOutBoard(f, c.pieces);
        f.level().stopTime = true;
        f.Advance(0.05);
        // Both are held as references and checked before and after, so a piece that vanished
        // outright is told apart from one that is merely going.
        pw::Ref<Item> bomb = f.Piece(c.bomb.first, c.bomb.second);
        pw::Ref<Item> ingredient = f.Piece(c.ingredient.first, c.ingredient.second);
        ASSERT_TRUE(bomb && ingredient);
        ASSERT_EQ(ingredient->currentType, ItemsTypes::INGREDIENT);
        Snapshot before(f);
        Destroy(f, c.striped.first, c.striped.second);

        // Of the line's six cells, three hold obstacles and two hold spared pieces, which leaves
        // the striped piece as the only one hit.
        EXPECT_EQ(before.Hit(), Cells({c.striped})) << "the bomb and the ingredient stay";
        ASSERT_TRUE(bomb && ingredient);
        EXPECT_FALSE(bomb->destroying);
        EXPECT_FALSE(ingredient->destroying);
        for (const CellPos& cell : c.obstacles) {
            SCOPED_TRACE(std::to_string(cell.first) + ", " + std::to_string(cell.second));
            // One hit is enough to turn a box or a thriving block into a plain cell.
            EXPECT_EQ(f.Cell(cell.first, cell.second)->type, SquareTypes::EMPTY) << "the line reached it";
        }
        SettleWithCascade(f);
    }
}

TEST(ItemEffects, APackageInACornerDestroysItsThreeNeighboursAndItself) {
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 4, 4, {"0p 1 2 3", "1 2 3 0", "2 3 0 1", "3 0 1 2"})) << f.why();
    pw::Ref<Item> package = f.Piece(0, 0);
    Snapshot before(f);
    Destroy(f, 0, 0);
    f.Advance(0.2);  // a package bursts a moment after its own destruction starts
    // The 3 x 3 area is cut off by the two edges, so from (0, 0) it covers four cells.
    EXPECT_EQ(before.Hit(), Cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_TRUE(Played(f, "destroyPackage"));
    EXPECT_TRUE(Played(f, "explosion"));
    SettleWithCascade(f);
    EXPECT_FALSE(package);
}

TEST(ItemEffects, AColourBombSwappedWithAPlainPieceClearsThatColour) {
    for (bool bombDragged : {true, false}) {
        SCOPED_TRACE(bombDragged ? "bomb dragged" : "plain piece dragged");
        BoardFixture f;
        // The bomb swaps with a colour-1 piece in both boards, but starts at (0, 0) in one and at
        // (1, 0) in the other. The same drag, from (0, 0) to the right, thus tries both roles.
        const Rows board = bombDragged ? Rows{"0b 1 2 3", "1 2 3 0", "2 3 0 1"}
                                       : Rows{"1 0b 2 3", "2 1 3 0", "3 2 0 1"};
        ASSERT_TRUE(LoadPlain(f, 4, 3, board)) << f.why();
        // A drag is refused on a locked board, so the lock is lifted first.
        f.level().DragBlocked(false);
        pw::Ref<Item> bomb = f.Piece(bombDragged ? 0 : 1, 0);
        Snapshot before(f);
        std::string why;
        ASSERT_TRUE(DragPiece(f.level(), 0, 0, kRight, 0.6f, why)) << why;

        // Cells are those before the exchange: in the first board the 1s at (1, 0), (0, 1) and (3,
        // 2), plus the bomb at (0, 0).
        const Cells colourOne = bombDragged ? Cells{{0, 0}, {1, 0}, {0, 1}, {3, 2}} : Cells{{0, 0}, {1, 0}, {1, 1}, {3, 2}};
        EXPECT_EQ(before.Hit(), colourOne) << "the colour-1 pieces and the bomb";
        EXPECT_TRUE(Played(f, "colorBombExpl"));
        ASSERT_TRUE(f.Settle());
        EXPECT_FALSE(bomb);
    }
}

namespace {

// A board of cols x rows plain pieces without a line: neighbours in a row differ, and a
// column alternates between two colours.
Rows Lineless(int cols, int rows) {
    Rows out;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        // Row 0 reads 0 1 2 3 0 and so on, and row 1 is shifted by two, 2 3 0 1. Column 0
        // therefore alternates 0 2 0 2, and no two neighbours share a colour.
        for (int c = 0; c < cols; ++c) line += (c ? " " : "") + std::to_string((c + 2 * r) % 4);
        out.push_back(line);
    }
    return out;
}

// Both corners belong to the block, so (2, 2) to (4, 4) gives nine cells.
Cells Block(int col0, int row0, int col1, int row1) {
    Cells out;
    for (int c = col0; c <= col1; ++c)
        for (int r = row0; r <= row1; ++r) out.insert({c, r});
    return out;
}

Cells OfColour(const Rows& board, char colour) {
    Cells out;
    for (size_t r = 0; r < board.size(); ++r) {
        int col = 0;
        for (size_t i = 0; i < board[r].size(); ++i) {
            if (board[r][i] == ' ') continue;
            // Takes a token only if it is the bare colour digit. In "1 0b 0" a search for 0 finds
            // column 2 alone, as the special piece in column 1 has a letter after its digit.
            if (board[r][i] == colour && (i + 1 == board[r].size() || board[r][i + 1] == ' '))
                out.insert({col, static_cast<int>(r)});
            while (i + 1 < board[r].size() && board[r][i + 1] != ' ') ++i;
            // Columns are counted by token and not by character, since tokens may be one or two
            // characters long.
            ++col;
        }
    }
    return out;
}

bool Includes(const Cells& big, const Cells& small) {
    // std::includes needs sorted ranges, which std::set provides. An empty second set is contained
    // in any first set.
    return std::includes(big.begin(), big.end(), small.begin(), small.end());
}

void Put(Rows& board, int col, int row, const std::string& token) {
    std::vector<std::string> tokens;
    std::string t;
    // The space added at the end closes the last token, which would otherwise be lost. Tokens must
    // be separated by exactly one space, or the column numbers shift.
    for (char ch : board[static_cast<size_t>(row)] + " ") {
        if (ch == ' ') {
            tokens.push_back(t);
            t.clear();
        } else {
            t += ch;
        }
    }
    tokens[static_cast<size_t>(col)] = token;
    std::string line;
    for (size_t i = 0; i < tokens.size(); ++i) line += (i ? " " : "") + tokens[i];
    board[static_cast<size_t>(row)] = line;
}

}  // namespace

// Each case makes the same drag, so after the exchange the dragged piece stands on (3, 3) and its
// partner on (2, 3). The expected areas are centred on one of these two cells, depending on which
// piece acts.
TEST(ItemEffects, EveryPairingOfASwap) {
    // The piece at (2, 3) is dragged right onto (3, 3) of a 7 x 7 board.
    struct Case {
        const char* name;
        std::string dragged, partner;
        // An empty set here, or in the next field, checks nothing for that moment, as the
        // comparison asks for inclusion.
        Cells hitAtOnce;    // gone or going as the exchange ends
        Cells hitBySettle;  // gone once the board is still
    };
    const Rows base = Lineless(7, 7);
    // The two packages act around the partner at (2, 3), so the 5 x 5 area runs from (0, 1) to (4,
    // 5). A striped colour-1 piece dragged onto a package turns the 3 x 3 area around (2, 3)
    // striped, and its colour-1 pieces clear their rows 2, 3 and 4. When a package is dragged onto
    // a striped piece, the area is centred on (3, 3) instead.
    const std::vector<Case> cases = {
        {"two striped pieces: the row and column of the new cell", "0h", "1v", Join(Row(3, 7), Column(3, 7)), {}},
        {"two striped pieces: the dragged one caught in its own line fires its colour too", "2h", "1v",
         Join(Row(3, 7), Column(3, 7)), Block(2, 2, 4, 4)},
        {"two packages: the 5 x 5 area around the partner", "0p", "1p", Block(0, 1, 4, 5), {}},
        {"striped with a package: the area turned striped, each firing its colour",
         "1h", "0p", Join(Block(1, 2, 3, 4), Join(Row(2, 7), Join(Row(3, 7), Row(4, 7)))), {}},
        {"bomb with a colour-0 striped piece: that colour fires in the cascade", "0b", "0h", {},
         OfColour(base, '0')},
        {"bomb with a colour-1 striped piece", "0b", "1v", {}, OfColour(base, '1')},
        {"bomb with a colour-2 striped piece", "0b", "2h", {}, OfColour(base, '2')},
        {"bomb with a colour-3 striped piece fires them too", "0b", "3h", {}, OfColour(base, '3')},
        // The other way round: the partner acts on the dragged piece.
        {"a striped piece dragged onto a bomb", "0h", "0b", {}, OfColour(base, '0')},
        {"a package dragged onto a striped piece: the package's new area", "0p", "1h", Block(2, 2, 4, 4), {}},
        {"a package dragged onto a bomb sweeps the whole board", "1p", "0b", {}, Block(0, 0, 6, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows board = base;
        // These two cells lose their pattern colour, so a special piece can complete a line with
        // its neighbours. That does no harm, as extra hits are allowed.
        Put(board, 2, 3, c.dragged);
        Put(board, 3, 3, c.partner);
        BoardFixture f;
        ASSERT_TRUE(LoadPlain(f, 7, 7, board)) << f.why();
        f.level().DragBlocked(false);
        Snapshot before(f);
        std::string why;
        ASSERT_TRUE(DragPiece(f.level(), 2, 3, kRight, 0.6f, why)) << why;
        // Read as soon as the drag returns, before the cascade is allowed to finish.
        const Cells atOnce = before.Hit();
        // Inclusion and not equality, because special pieces caught by an effect go off in turn
        // and lines formed later take further pieces.
        EXPECT_TRUE(Includes(atOnce, c.hitAtOnce));
        ASSERT_TRUE(f.Settle());
        EXPECT_TRUE(Includes(before.Hit(), c.hitBySettle));
    }
}

// The table above allows extra hits; this test asks for equality. Exactly 25 cells may go, two
// steps from (2, 3) on each side, and it is checked before the cascade can add more.
TEST(ItemEffects, APairingOfTwoPackagesClearsExactlyTheAreaAroundThePartner) {
    Rows board = Lineless(7, 7);
    Put(board, 2, 3, "0p");
    Put(board, 3, 3, "1p");
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 7, 7, board)) << f.why();
    f.level().DragBlocked(false);
    Snapshot before(f);
    std::string why;
    ASSERT_TRUE(DragPiece(f.level(), 2, 3, kRight, 0.6f, why)) << why;
    EXPECT_EQ(before.Hit(), Block(0, 1, 4, 5)) << "the partner now stands on (2, 3)";
    ASSERT_TRUE(f.Settle());
}

TEST(ItemEffects, AColourBombWithAPackageGivesMovesAndTimeAndSweepsBothWays) {
    Rows board = Lineless(7, 4);
    // The bomb at (2, 1) is dragged onto the package at (3, 1), so it acts from column 3.
    Put(board, 2, 1, "0b");
    Put(board, 3, 1, "1p");
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 7, 4, board)) << f.why();
    f.level().DragBlocked(false);
    LevelManager& level = f.level();
    const int limit = level.Limit;
    const float timeleft = level.timeleft;
    Snapshot before(f);
    std::string why;
    ASSERT_TRUE(DragPiece(level, 2, 1, kRight, 0.6f, why)) << why;
    EXPECT_EQ(level.Limit, limit - 1 + 5) << "the move is paid, five are given";
    // Half a second of slack covers the time that runs while the drag is carried out.
    EXPECT_GE(level.timeleft, timeleft + 5 - 0.5f);
    // One sweep goes right from column 3 and the other goes left from column 2, so both of these
    // columns are hit by the time the drag returns.
    EXPECT_TRUE(Includes(before.Hit(), Join(Column(3, 4), Column(2, 4)))) << "both sweeps start from the bomb's column";
    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(before.Hit().size(), before.pieces.size()) << "the sweeps reach every column";
}

// The sweep takes one column each way every 0.3 seconds, and the side with more columns starts the
// cascade. From column 3 of 9 the right side has six columns, 3 to 8, which gives 1.8 seconds, and
// the left side three.
TEST(ItemEffects, TheLongerSideOfADoubleBombSweepStartsTheCascade) {
    struct Case {
        int cols, from;
        double cascadeAt;  // seconds after the sweep starts
    };
    // The cases cover a longer right side, two equal sides of four columns, a start at the left
    // edge with nothing further left, and a start at the right edge where the left side is longer.
    for (const Case& c : {Case{9, 3, 1.8}, Case{8, 4, 1.2}, Case{5, 0, 1.5}, Case{5, 4, 1.2}}) {
        SCOPED_TRACE(std::to_string(c.cols) + " columns from " + std::to_string(c.from));
        Rows board = Lineless(c.cols, 3);
        Put(board, c.from, 2, "b");
        // The ingredient stands in the top right corner. Line effects spare such a piece, but this
        // sweep must not.
        Put(board, c.cols - 1, 0, "i");
        BoardFixture f;
        ASSERT_TRUE(LoadPlain(f, c.cols, 3, board)) << f.why();
        LevelManager& level = f.level();
        Snapshot before(f);
        // Kept as a starting value, so cascades begun before the sweep do not count.
        const uint64_t started = level.cascadesStarted;
        level.DestroyDoubleBomb(c.from);
        Cells first = Column(c.from, 3);
        // From column 0 there is no column to the left, so only the start column goes at once.
        if (c.from > 0) first = Join(first, Column(c.from - 1, 3));
        EXPECT_EQ(before.Hit(), first) << "one column each way at once, the bomb too";

        // Looks 0.1 seconds before the expected moment and again 0.1 seconds after it, so a
        // cascade that starts too early fails as well as a late one.
        f.Advance(c.cascadeAt - 0.1);
        EXPECT_EQ(level.cascadesStarted, started);
        f.Advance(0.2);
        EXPECT_EQ(level.cascadesStarted, started + 1);
        EXPECT_EQ(before.Hit().size(), before.pieces.size()) << "nothing is spared, the ingredient neither";
        // Two more seconds leave room for a second cascade to appear if both sides started one;
        // this matters most when the sides are equally long.
        f.Advance(2);
        EXPECT_EQ(level.cascadesStarted, started + 1) << "only one side starts a cascade";
        ASSERT_TRUE(f.Settle());
    }
}

// After the exchange the dragged bomb is in column 2 of 6. Four columns lie to the right, counting
// its own, and two to the left, so the right side lasts longest at 4 times 0.3 seconds.
TEST(ItemEffects, TwoColourBombsSweepFromTheDraggedBombsColumn) {
    Rows board = Lineless(6, 3);
    Put(board, 1, 1, "b");
    Put(board, 2, 1, "b");
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 6, 3, board)) << f.why();
    f.level().DragBlocked(false);
    Snapshot before(f);
    const uint64_t started = f.level().cascadesStarted;
    // Read from the engine's clock, so the measured time is game time and does not depend on how
    // fast the test runs.
    const double start = f.engine().clock().time;
    std::string why;
    // Returns once a cascade has started.
    ASSERT_TRUE(DragPiece(f.level(), 1, 1, kRight, 0.6f, why)) << why;
    EXPECT_GE(f.engine().clock().time - start, 0.2 + 4 * 0.3 - 0.05)
        << "the swap leaves the cascade to the sweep: four columns from column 2 rightward";
    // The sweep has crossed the whole board before the cascade starts, so no piece of the first
    // layout is left untouched.
    EXPECT_EQ(before.Hit().size(), before.pieces.size());
    ASSERT_TRUE(f.Settle());
    // The swap itself must not start a second cascade beside the sweep's.
    EXPECT_EQ(f.level().cascadesStarted, started + 1);
}

TEST(ItemEffects, RandomPlainPiecesAreDistinctAndFewerWhenTheBoardHasFewer) {
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 3, 3, {"0 1 2", "1b 2p 3h", "0v 1b 2p"})) << f.why();
    // Five are asked for while the board has three plain pieces. The search has to stop at three,
    // without repeating a piece or waiting for more.
    const std::vector<Item*> picked = f.level().GetRandomItems(5);
    const std::vector<CellPos> cells = CellsOf(picked);
    EXPECT_EQ(Cells(cells.begin(), cells.end()), (Cells{{0, 0}, {1, 0}, {2, 0}})) << "the three plain pieces, once each";
    // The set above would hide a repeated piece, so the plain list is counted as well.
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(f.level().GetAllExtaItems().size(), 6u);
}

TEST(ItemEffects, AStripedPieceInAMatchOfTheOtherDirectionStillFiresByItsColour) {
    struct Case {
        const char* name;
        Rows board;
        // The first set may be exceeded, while the cells of the second must still hold their
        // pieces. Together they show which effect fired.
        Cells mustHit, mustSpare;
    };
    // In the first case the 1v at (2, 3) goes with the 1s above and below it. Row 3 is cleared by
    // its colour, and the pieces at (2, 0) and (2, 1) stay, which they would not if the vertical
    // stripes decided.
    const std::vector<Case> cases = {
        // A colour-1 piece with vertical stripes in a column of three clears its row.
        {"colour 1 in a column", {"2 3 2 3 2", "3 2 3 2 3", "2 3 1 3 2", "3 2 1v 2 3", "2 3 1 3 2"}, Row(3, 5),
         {{2, 0}, {2, 1}}},
        // A colour-2 piece in a row of three bursts its 3 x 3 area.
        {"colour 2 in a row", {"0 3 0 3 0", "3 0 3 0 3", "0 2 2h 2 0", "3 0 3 0 3", "0 3 0 3 0"},
         Block(1, 1, 3, 3), {{0, 0}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        ASSERT_TRUE(LoadPlain(f, 5, 5, c.board)) << f.why();
        Snapshot before(f);
        f.level().FindMatches();
        // Long enough for the match to be found and the effect to fire. Pieces may already be
        // falling, but the snapshot still names them by their first cell.
        f.Advance(0.4);
        const Cells hit = before.Hit();
        EXPECT_TRUE(Includes(hit, c.mustHit));
        for (const CellPos& spared : c.mustSpare) EXPECT_EQ(hit.count(spared), 0u) << spared.first << ", " << spared.second;
        ASSERT_TRUE(f.Settle());
    }
}

TEST(ItemEffects, ABoardWithoutPlainPiecesGivesNoneAndIsWon) {
    BoardFixture f;
    ASSERT_TRUE(LoadPlain(f, 3, 3, {"0h 1v 2p", "b 3h 0p", "1v b 2h"})) << f.why();
    // Asked first on purpose: once the level is won, a request for none could no longer show that
    // it leaves the game state alone.
    EXPECT_TRUE(f.level().GetRandomItems(0).empty());
    EXPECT_EQ(f.level().gameStatus(), GameState::Playing) << "asking for none asks nothing of the board";
    // A request for two with no plain piece to pick has to return empty and not keep searching. It
    // also ends the level, as the next check shows.
    EXPECT_TRUE(f.level().GetRandomItems(2).empty());
    EXPECT_EQ(f.level().gameStatus(), GameState::Win) << "nothing is left to play with";
}

TEST(ItemEffects, StripesWithAPackageAlternateAcrossTheAreaCountingEveryListingButNotBombsOrIngredients) {
    // The package's area is listed row by row, a border cell standing in for the cells past
    // it; the kinds alternate from horizontal over every listed piece that is neither a bomb
    // nor an ingredient, so a corner piece listed several times takes the last kind it gets.
    // Colours 0, 1 and 3 only: a colour-2 stripe bursts as a package and is plain again.
    // The package's own kind is not read: its burst turns it plain.
    struct Case {
        const char* name;
        Rows board;
        CellPos package;
        std::vector<std::pair<CellPos, ItemsTypes>> kinds;
    };
    constexpr ItemsTypes H = ItemsTypes::HORIZONTAL_STRIPPED, V = ItemsTypes::VERTICAL_STRIPPED;
    // In the corner the listing is (0, 0) twice and (1, 0), the same again, then (0, 1) twice and
    // (1, 1). Alternating from H over these nine gives (1, 0) first H and then V, (0, 1) first H
    // and then V, and (1, 1) H. In the middle case the bomb at (2, 1) and the ingredient at (1, 3)
    // take no turn, while the package at (2, 2) uses up a V.
    const std::vector<Case> cases = {
        {"in the middle, past a bomb and an ingredient",
         {"0 1 1h 3 0", "3 0 b 1 3", "1 3 1p 0 1", "0 i 3 1 0", "3 1 0 3 1"},
         {2, 2},
         {{{1, 1}, H}, {{3, 1}, V}, {{1, 2}, H}, {{3, 2}, H}, {{2, 3}, V}, {{3, 3}, H}}},
        {"in a corner", {"1p 0 3 1", "3 1 0 3", "0 3 1 0", "1 0 3 1h"}, {0, 0}, {{{1, 0}, V}, {{0, 1}, V}, {{1, 1}, H}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        const int size = static_cast<int>(c.board.size());
        ASSERT_TRUE(LoadPlain(f, size, size, c.board)) << f.why();
        // Each board has one horizontally striped piece, placed outside the package's area, so
        // this search finds it without its cell being listed in the case.
        Item* striped = nullptr;
        for (Item* item : f.level().Pieces())
            if (item->currentType == H) striped = item;
        ASSERT_NE(striped, nullptr);
        Item* package = f.Piece(c.package.first, c.package.second);
        ASSERT_EQ(package->currentType, ItemsTypes::PACKAGE);
        // Read before the frame ends: the pieces are going, but not yet gone.
        std::vector<Item*> area;
        for (const auto& kind : c.kinds) area.push_back(f.Piece(kind.first.first, kind.first.second));
        // The pairing is called directly, without a swap, so the package stays on its listed cell
        // and the area can be worked out from the board as written.
        striped->CheckPackageAndStripped(striped, package);
        for (size_t i = 0; i < area.size(); ++i) {
            const CellPos cell = c.kinds[i].first;
            EXPECT_EQ(area[i]->currentType, c.kinds[i].second) << cell.first << ", " << cell.second;
            // The new stripes are set off in the same call, so the pieces already count as going
            // although their kind can still be read.
            EXPECT_TRUE(area[i]->destroying) << cell.first << ", " << cell.second;
        }
        SettleWithCascade(f);
    }
}
