// The board scans against plain forms of the same searches, on many random boards: the order
// of what a scan returns decides which piece carries a special piece and which move the hint
// shows, so every result must come out the same, in the same order.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "board/AI.h"
#include "board/CombineManager.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace {

// Boards of the sizes and cell kinds levels use: "01" is a hole, "13" a cage, "16" an
// undestroyable block (no piece).
std::vector<std::string> Grid(int cols, int rows, uint64_t seed, bool obstacles) {
    // The same seed gives the same cells, so a failing layout can be built again. With obstacles,
    // of the twenty rolls 0 makes a hole, 1 a block and 2 to 4 a cage; 5 to 19 stay plain, as does
    // the whole board without obstacles.
    std::mt19937_64 random(seed);
    std::vector<std::string> grid;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
            const int roll = static_cast<int>(random() % 20);
            std::string token = "11";
            if (obstacles && roll == 0) token = "01";
            else if (obstacles && roll == 1) token = "16";
            else if (obstacles && roll < 5) token = "13";
            line += (c ? " " : "") + token;
        }
        grid.push_back(line);
    }
    return grid;
}

// Pieces for every cell that can hold one: few colours make many lines and moves; now and
// then a gap, a striped piece, a package, a colour bomb or an ingredient.
std::vector<std::string> RandomPieces(const LevelManager& level, uint64_t seed, int colours) {
    // The level must be loaded before this runs, because its cells decide where a piece may go. A
    // hole or a block gets "." whatever the roll says.
    std::mt19937_64 random(seed);
    std::vector<std::string> rows;
    for (int r = 0; r < level.maxRows; ++r) {
        std::string line;
        for (int c = 0; c < level.maxCols; ++c) {
            std::string token = ".";
            const Square* s = level.GetSquare(c, r);
            // The roll is taken before the cell is looked at, so closed cells use up a number too.
            // The colour is a second draw, made just for cells that receive a piece.
            const int roll = static_cast<int>(random() % 40);
            if (s && s->CanGoInto() && roll != 0) {
                token = std::to_string(random() % static_cast<uint64_t>(colours));
                // Rolls 1 and 2 replace the colour by a bomb or an ingredient, while 3 to 5 append
                // a letter to it: colour 2 with roll 3 becomes "2h". Roll 0 has already left the
                // gap, and from 6 up the piece stays plain.
                if (roll == 1) token = "b";
                else if (roll == 2) token = "i";
                else if (roll == 3) token += "h";
                else if (roll == 4) token += "v";
                else if (roll == 5) token += "p";
            }
            line += (c ? " " : "") + token;
        }
        rows.push_back(line);
    }
    return rows;
}

// Marks some pieces as being destroyed and some as fresh, for the flood search's rules.
void MarkSome(LevelManager& level, uint64_t seed) {
    // Both flags are written on every piece, so nothing from an earlier layout survives. About one
    // piece in 25 counts as being destroyed and about half count as just created.
    std::mt19937_64 random(seed);
    for (Square* s : level.squaresArray)
        if (s && s->item) {
            s->item->destroying = random() % 25 == 0;
            s->item->justCreatedItem = random() % 2 == 0;
        }
}

// One board shape for the parameterised tests. The name also becomes the test's suffix once
// everything but letters and digits is dropped, so names must still differ after that.
struct Layout {
    const char* name;
    int cols, rows;
    bool obstacles;
};

const Layout kLayouts[] = {
    {"a full 9x9 board", 9, 9, false},
    {"9x9 with holes, cages and blocks", 9, 9, true},
    {"a narrow 4x10 board", 4, 10, true},
    {"a wide 12x7 board", 12, 7, true},
};

// Seeds of the random boards tried on every layout.
constexpr uint64_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181, 6765, 10946};

// --- The shape detector as a plain scan: every cell joins the run of the piece before it
// through a map of pieces to runs, then crossing runs merge. ---

struct PlainRun {
    // Pieces in the order they joined. A merged shape lists the crossing piece twice, once from
    // each run, which also gives that piece two chances in the random choice of a carrier.
    std::vector<Item*> items;
    int hCount = 0, vCount = 0;
    // -1 stands for no row or column yet. The first piece sets the row, the first step downwards
    // sets the column.
    float hRow = -1, vCol = -1;
    int prevCol = -1, prevRow = -1;
    ItemsTypes nextType = ItemsTypes::NONE;
};

// Repeats the detector's work with simple containers. Scan() is meant to be called once on a fresh
// object, since the lists and the map keep what the passes put into them.
struct PlainDetector {
    LevelManager& level;
    // Owns every run through a pointer, so the raw pointers in the other lists and in the map stay
    // valid while this vector grows.
    std::vector<std::unique_ptr<PlainRun>> all;
    // The first list holds runs that reached three, in the order they did so; the second holds the
    // final shapes, merged ones ahead of single runs. Both orders show in the result.
    std::vector<PlainRun*> temp, combines;
    std::map<Item*, PlainRun*> dic;

    // Only the earlier piece q is tested for being a bomb or an ingredient. Such a piece p can
    // therefore end a run of its colour, but the piece after it starts a new one.
    static bool Links(const Item* q, const Item* p) {
        return q && q->COLOR == p->COLOR && q->currentType != ItemsTypes::BOMB &&
               q->currentType != ItemsTypes::INGREDIENT;
    }
    void Add(PlainRun* run, Item* p, int col, int row) {
        // The first piece or a step to the right counts across, a step down counts downwards. A
        // row of three goes 1, 2, 3 in hCount; a column of three keeps hCount at 1 and brings
        // vCount to 3.
        if (run->items.empty() || col - run->prevCol > 0) {
            run->hCount = (run->hRow != -1 && run->hRow != static_cast<float>(row)) ? 1 : run->hCount + 1;
            run->hRow = static_cast<float>(row);
        } else if (row - run->prevRow > 0) {
            run->vCount = (run->vCol != -1 && run->vCol != static_cast<float>(col)) ? 1 : run->vCount + 1;
            run->vCol = static_cast<float>(col);
        }
        // A row is one cell high. Without this a row of three would enter a merge with vCount 0,
        // and the sum there would come out one too low.
        if (run->hCount >= 1 && run->vCount == 0) run->vCount = 1;
        run->items.push_back(p);
        run->prevCol = col;
        run->prevRow = row;
        // The latest run wins. In the downward pass each piece is moved over to its column's run
        // here, before the piece below it looks that run up.
        dic[p] = run;
        // A run is listed when it reaches three; the search through the list keeps a run of four
        // or five from being entered again as it grows.
        if ((run->hCount > 2 || run->vCount >= 3) && std::find(temp.begin(), temp.end(), run) == temp.end())
            temp.push_back(run);
    }
    PlainRun* New() { return all.emplace_back(std::make_unique<PlainRun>()).get(); }
    // The order of the tests matters: five in either direction beats a crossing, and a crossing
    // beats four in a line. So counts of 5 and 3 give a bomb, 4 and 3 a package, 4 and 1 a stripe,
    // 3 and 1 nothing.
    ItemsTypes Kind(const PlainRun* r) {
        if (r->hCount >= 5 || r->vCount >= 5) return ItemsTypes::BOMB;
        if (r->hCount >= 3 && r->vCount >= 3) return ItemsTypes::PACKAGE;
        if (r->hCount == 4 || (r->vCount == 4 && r->hCount < 3)) {
            // After a swap the stripe follows the direction of the drag, and equal x and y parts
            // give the vertical one. Without a dragged piece it is drawn at random, which moves
            // the generator on, so shapes must be rated in the same order as in the real detector.
            if (const Item* d = level.lastDraggedItem.get())
                return std::abs(d->moveDirection.x) > std::abs(d->moveDirection.y) ? ItemsTypes::HORIZONTAL_STRIPPED
                                                                                   : ItemsTypes::VERTICAL_STRIPPED;
            return static_cast<ItemsTypes>(level.world().engine().random().Range(1, 3));
        }
        return ItemsTypes::NONE;
    }
    // The outer loop walks the lines and the inner one the cells along them, so the piece before
    // has already been given its run when the next one asks for it.
    void Pass(bool vertical) {
        const int outer = vertical ? level.maxCols : level.maxRows, inner = vertical ? level.maxRows : level.maxCols;
        for (int a = 0; a < outer; ++a)
            for (int b = 0; b < inner; ++b) {
                const int col = vertical ? a : b, row = vertical ? b : a;
                Square* s = level.GetSquare(col, row);
                if (!s || !s->item) continue;
                Square* before = vertical ? level.GetSquare(col, row - 1) : level.GetSquare(col - 1, row);
                PlainRun* run = nullptr;
                // The map is asked with count first, because indexing it with an unknown piece
                // would insert a null run.
                if (before && Links(before->item, s->item) && dic.count(before->item)) run = dic[before->item];
                if (!run) run = New();
                Add(run, s->item, col, row);
            }
    }
    std::vector<std::vector<Item*>> Scan() {
        // Rows must come before columns. After the second pass the map names each piece's column
        // run, while the row runs still hold their own item lists; a row's piece whose map entry
        // is another run is how a crossing is found.
        Pass(false);
        Pass(true);
        std::vector<PlainRun*> merged;
        const auto in = [](const std::vector<PlainRun*>& list, const PlainRun* r) {
            return std::find(list.begin(), list.end(), r) != list.end();
        };
        if (temp.size() >= 2)
            for (PlainRun* r : temp)
                for (Item* p : r->items) {
                    PlainRun* s = dic.count(p) ? dic[p] : nullptr;
                    // A crossing counts when the other run is a different one, has three or more
                    // in some direction, and neither side has been merged already.
                    if (!s || s == r || in(merged, s) || in(merged, r) || !(s->hCount > 2 || s->vCount > 2)) continue;
                    merged.push_back(s);
                    merged.push_back(r);
                    PlainRun* x = New();
                    // The crossing piece is in both counts, hence the minus one. A row (3 and 1)
                    // with a column (1 and 3) gives 3 and 3, which is a package.
                    x->hCount = r->hCount + s->hCount - 1;
                    x->vCount = r->vCount + s->vCount - 1;
                    x->items = r->items;
                    x->items.insert(x->items.end(), s->items.begin(), s->items.end());
                    x->nextType = Kind(x);
                    combines.push_back(x);
                    // Pointing the pieces at the merged shape lets a later run that crosses one of
                    // them find that shape instead of the run it was made from.
                    for (Item* q : x->items) dic[q] = x;
                    break;
                }
        // Runs that crossed nothing follow after the merged shapes. Rating them here, after all
        // merges, fixes when their random stripes are drawn.
        for (PlainRun* r : temp) {
            if (in(combines, r) || !(r->hCount > 2 || r->vCount > 2) || in(merged, r)) continue;
            combines.push_back(r);
            r->nextType = Kind(r);
        }
        std::vector<std::vector<Item*>> out;
        for (PlainRun* shape : combines) {
            if (shape->nextType != ItemsTypes::NONE) {
                auto& items = shape->items;
                // This number is drawn even when a swapped piece takes over below, which keeps the
                // generator in step with the real detector. A plain line of three has no special
                // piece to place and draws nothing.
                Item* r = items[static_cast<size_t>(level.world().engine().random().Range(0, static_cast<int>(items.size())))];
                Item* carrier = r;
                if (Item* d = level.lastDraggedItem.get()) {
                    // The pieces of a shape share one colour, so the colour of r tells which of
                    // the two swapped pieces could belong to it. That piece must also be in the
                    // shape; otherwise the random one carries.
                    Item* candidate = d->COLOR == r->COLOR ? d : level.lastSwitchedItem.get();
                    if (candidate && std::find(items.begin(), items.end(), candidate) != items.end()) carrier = candidate;
                }
                carrier->nextType = shape->nextType;
            }
            out.push_back(shape->items);
        }
        return out;
    }
};

// --- The possible-move search as a plain loop: colour by colour, cell by cell, pattern by
// pattern, through the search's own cell look-ups. ---

struct PlainMove {
    // These defaults are the answer for a board on which no cell gets examined.
    bool found = false;
    std::vector<Item*> items;
    Item* tip = nullptr;
    pw::Vec2 direction;
    CombineType shape = CombineType::LShape;
};

// Leaves its last look-ups in the search's own nextMoveItems, so a caller must copy the result
// before running the real search.
PlainMove PlainMoveSearch(AI& ai, const LevelManager& level) {
    // Offsets are row first, then column, from the target cell: m is the piece that moves in, l1
    // and l2 the two it joins. The first pattern at row 2, column 2 moves the piece from (3, 2) up
    // to join (2, 1) and (2, 0). Its fits test keeps these cells on the board.
    struct Pattern {
        bool (*fits)(int row, int col, int rows, int cols);
        int m[2], l1[2], l2[2];
        pw::Vec2 dir;
    };
    const pw::Vec2 up{0, 1}, down{0, -1}, left{-1, 0}, right{1, 0};
    const Pattern patterns[] = {
        {[](int r, int c, int rs, int) { return c >= 2 && r < rs - 1; }, {1, 0}, {0, -1}, {0, -2}, up},
        {[](int r, int c, int, int) { return c >= 2 && r >= 1; }, {-1, 0}, {0, -1}, {0, -2}, down},
        {[](int r, int c, int rs, int cs) { return c < cs - 2 && r < rs - 1; }, {1, 0}, {0, 1}, {0, 2}, up},
        {[](int r, int c, int, int cs) { return r >= 1 && c < cs - 2; }, {-1, 0}, {0, 1}, {0, 2}, down},
        {[](int r, int c, int, int cs) { return r >= 2 && c < cs - 1; }, {0, 1}, {-1, 0}, {-2, 0}, left},
        {[](int r, int c, int rs, int cs) { return c < cs - 1 && r < rs - 2; }, {0, 1}, {1, 0}, {2, 0}, left},
        {[](int r, int c, int, int) { return c >= 1 && r >= 2; }, {0, -1}, {-1, 0}, {-2, 0}, right},
        {[](int r, int c, int rs, int) { return c >= 1 && r < rs - 2; }, {0, -1}, {1, 0}, {2, 0}, right},
        {[](int, int c, int, int cs) { return c >= 1 && c < cs - 2; }, {0, -1}, {0, 1}, {0, 2}, right},
        {[](int, int c, int, int cs) { return c >= 2 && c < cs - 1; }, {0, 1}, {0, -1}, {0, -2}, left},
        {[](int r, int, int rs, int) { return r >= 1 && r < rs - 2; }, {-1, 0}, {1, 0}, {2, 0}, down},
        {[](int r, int, int rs, int) { return r >= 2 && r < rs - 1; }, {1, 0}, {-1, 0}, {-2, 0}, up},
    };
    const auto caged = [](const Square* s) { return s && s->type == SquareTypes::WIREBLOCK; };
    PlainMove move;
    int colours = 0;
    for (const Square* s : level.squaresArray)
        if (s && s->item) {
            // The number of colours is read from the first piece found. A board without pieces
            // leaves it at 0, and the loops below do not run.
            colours = static_cast<int>(s->item->items.size());
            break;
        }
    const int rows = level.maxRows, cols = level.maxCols;
    for (int color = 0; color < colours; ++color)
        for (int col = 0; col < cols; ++col)
            for (int row = 0; row < rows; ++row) {
                // This look-up takes the row first, the level's own GetSquare takes the column
                // first.
                Square* t = ai.GetSquare(row, col);
                if (!t || caged(t) || !t->item) continue;
                // Both values are set back for each examined cell, so after a search without a
                // result they show what the last examined cell left: no direction and VShape.
                move.direction = {};
                move.shape = CombineType::LShape;
                for (const Pattern& p : patterns) {
                    if (!p.fits(row, col, rows, cols)) continue;
                    // The list starts empty for each pattern, so three entries mean that the three
                    // look-ups all contributed. The mover is looked up first, which makes entry 0
                    // the piece to move.
                    ai.nextMoveItems.clear();
                    ai.CheckSquare(ai.GetSquare(row + p.m[0], col + p.m[1]), color, true);
                    ai.CheckSquare(ai.GetSquare(row + p.l1[0], col + p.l1[1]), color, false);
                    ai.CheckSquare(ai.GetSquare(row + p.l2[0], col + p.l2[1]), color, false);
                    if (ai.nextMoveItems.size() == 3 && t->CanGoInto())
                        return {true, ai.nextMoveItems, ai.nextMoveItems[0], p.dir, CombineType::LShape};
                }
                // Here the target is surrounded: exactly three of its four neighbours fit, and the
                // odd one out moves in. Four entries are passed over.
                move.shape = CombineType::VShape;
                ai.nextMoveItems.clear();
                if (row < rows - 1) ai.CheckSquare(ai.GetSquare(row + 1, col), color, false);
                if (row >= 1) ai.CheckSquare(ai.GetSquare(row - 1, col), color, false);
                // Counts the hits above and below. With 2 the third piece stands to the side and
                // moves; with 1 the sides make the line and entry 0, the one above or below,
                // moves.
                const size_t v = ai.nextMoveItems.size();
                if (col >= 1) ai.CheckSquare(ai.GetSquare(row, col - 1), color, false);
                if (col < cols - 1) ai.CheckSquare(ai.GetSquare(row, col + 1), color, false);
                const std::vector<Item*> items = ai.nextMoveItems;
                if (items.size() != 3 || !t->CanGoInto()) continue;
                Item* mover = v == 2 ? items[2] : items[0];
                // The mover is known only after counting, so its cell could not be looked up as a
                // mover; the cage is checked here instead.
                if (caged(mover->square)) continue;
                // Entry 0 stands in the target's column, so comparing x tells the side the mover
                // comes from. Rows grow downwards: a mover in a higher-numbered row goes up.
                pw::Vec2 dir = v == 2 ? (mover->gameObject()->Position().x <= items[0]->gameObject()->Position().x ? right : left)
                                      : (mover->square->row > row ? up : down);
                return {true, items, mover, dir, CombineType::VShape};
            }
    return move;
}

class ScanOrderTest : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        const Layout& layout = GetParam();
        // The grid's seed is fixed, so a layout has one arrangement of obstacles and the seeds in
        // the tests vary just the pieces on it.
        ASSERT_TRUE(f.Load(BoardFixture::LevelText(Grid(layout.cols, layout.rows, 7, layout.obstacles)))) << f.why();
        f.level().DragBlocked(true);  // the game's own search and cascades stay away
    }
    void Lay(uint64_t seed, int colours) {
        ASSERT_TRUE(f.SetBoard(RandomPieces(f.level(), seed, colours)));
        MarkSome(f.level(), seed);
    }
    BoardFixture f;
};

TEST_P(ScanOrderTest, FloodSearchFindsTheRunsOfTheCellByCellSearch) {
    LevelManager& level = f.level();
    const FindSeparating ways[] = {FindSeparating::NONE, FindSeparating::HORIZONTAL, FindSeparating::VERTICAL};
    for (uint64_t seed : kSeeds)
        for (int colours : {2, 3, 4}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(colours) + " colours");
            Lay(seed, colours);
            for (bool onlyFalling : {false, true})
                for (FindSeparating way : ways)
                    for (int matches : {3, 2, 1}) {
                        level.onlyFalling = onlyFalling;
                        // The results hold piece pointers, so equality means the same pieces in
                        // the same groups and the same order, not just equal colours.
                        const std::vector<std::vector<Item*>> fast = level.GetMatches(way, matches);
                        // Copied before the second search, which fills the same member.
                        const std::vector<Item*> fastCounted = level.countedSquares;
                        const std::vector<std::vector<Item*>> plain = level.GetMatchesCellByCell(way, matches);
                        EXPECT_EQ(fast, plain) << "direction " << static_cast<int>(way) << ", at least " << matches;
                        EXPECT_EQ(fastCounted, level.countedSquares);
                    }
            level.onlyFalling = false;
        }
}

TEST_P(ScanOrderTest, ShapeDetectorGivesThePlainScansShapesAndCarriers) {
    LevelManager& level = f.level();
    pw::Random& random = level.world().engine().random();
    for (uint64_t seed : kSeeds)
        for (int colours : {2, 3, 4})
            for (bool afterSwap : {false, true}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(colours) + " colours");
                Lay(seed, colours);
                // Laying the board replaced the pieces, so the swap recorded in the previous round
                // must not be carried into this one.
                level.lastDraggedItem = {};
                level.lastSwitchedItem = {};
                if (afterSwap) {
                    // Some piece and its right neighbour were swapped.
                    Item* dragged = nullptr;
                    Item* switched = nullptr;
                    // Takes the first occupied cell with an occupied right neighbour. The pieces
                    // stay where they are; only the record of a swap is set, which is what the
                    // choice of stripe and carrier reads.
                    for (Square* s : level.squaresArray)
                        if (s && s->item && s->GetNeighborRight() && s->GetNeighborRight()->item && !dragged) {
                            dragged = s->item;
                            switched = s->GetNeighborRight()->item;
                        }
                    if (!dragged) continue;
                    // Odd seeds record a sideways drag and even ones a downward drag, so both
                    // stripe directions are asked for.
                    dragged->moveDirection = seed % 2 ? pw::Vec2{1, 0} : pw::Vec2{0, -1};
                    level.lastDraggedItem = dragged;
                    level.lastSwitchedItem = switched;
                }
                // Reads what each piece is to become and clears it in the same walk, so the second
                // detector starts from the same blank pieces as the first.
                const auto kinds = [&] {
                    std::vector<ItemsTypes> out;
                    for (Square* s : level.squaresArray) {
                        if (!s || !s->item) continue;
                        out.push_back(s->item->nextType);
                        s->item->nextType = ItemsTypes::NONE;
                    }
                    return out;
                };
                kinds();
                random.Seed(seed);
                const std::vector<std::vector<Item*>> fast = level.combineManager->GetCombine();
                const std::vector<ItemsTypes> fastKinds = kinds();
                // The same seed again: both detectors must draw the same numbers at the same
                // points. One draw more or less would shift the stripes and carriers that follow.
                random.Seed(seed);
                PlainDetector plain{level, {}, {}, {}, {}};
                EXPECT_EQ(fast, plain.Scan());
                EXPECT_EQ(fastKinds, kinds()) << "the carriers of special pieces";
                // Fatal on purpose, since the loop below indexes both lists with one counter.
                ASSERT_EQ(level.combineManager->combines.size(), plain.combines.size());
                for (size_t i = 0; i < plain.combines.size(); ++i) {
                    EXPECT_EQ(level.combineManager->combines[i]->hCount, plain.combines[i]->hCount);
                    EXPECT_EQ(level.combineManager->combines[i]->vCount, plain.combines[i]->vCount);
                    EXPECT_EQ(level.combineManager->combines[i]->nextType, plain.combines[i]->nextType);
                }
            }
    level.lastDraggedItem = {};
    level.lastSwitchedItem = {};
}

TEST_P(ScanOrderTest, MoveSearchFindsThePlainLoopsMove) {
    LevelManager& level = f.level();
    AI* ai = AI::THIS;
    ASSERT_NE(ai, nullptr);
    int found = 0, none = 0;
    for (uint64_t seed : kSeeds)
        for (int colours : {3, 4, 0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(colours) + " colours");
            Lay(seed, colours ? colours : 4);
            if (!colours) {
                // Colours in diagonal stripes leave no move; a few random pieces may make one.
                std::mt19937_64 random(seed);
                // The stripe colour is (column + 2 * row) % 4: row 0 reads 0 1 2 3 and row 1 reads
                // 2 3 0 1. About one piece in 40 gets a random colour instead, and pieces with
                // COLOR 4 or more are left alone.
                for (Square* s : level.squaresArray)
                    if (s && s->item && s->item->COLOR < 4)
                        s->item->COLOR = random() % 40 ? (s->col + 2 * s->row) % 4 : static_cast<int>(random() % 4);
            }
            // Puts the search's fields at the plain loop's defaults, so they agree even if no cell
            // is examined.
            ai->combineType = CombineType::LShape;
            ai->vDirection = {};
            const PlainMove plain = PlainMoveSearch(*ai, level);
            // Cleared so that a tip left by an earlier round cannot pass for this one's.
            ai->tipItem = nullptr;
            const bool fast = ai->FindPossibleMove();
            ASSERT_EQ(fast, plain.found);
            found += fast;
            none += !fast;
            // A failed search is compared too: no pieces may remain listed, and the shape and
            // direction must be those of the last examined cell.
            if (!fast) {
                EXPECT_TRUE(ai->nextMoveItems.empty());
                EXPECT_EQ(ai->combineType, plain.shape);
                EXPECT_EQ(ai->vDirection, plain.direction);
                continue;
            }
            EXPECT_EQ(ai->nextMoveItems, plain.items);
            EXPECT_EQ(ai->tipItem, plain.tip);
            EXPECT_EQ(ai->vDirection, plain.direction);
            EXPECT_EQ(ai->combineType, plain.shape);
        }
    // Without both counts the comparison could pass on boards that exercise just one outcome.
    EXPECT_GT(found, 0) << "some boards offer moves";
    EXPECT_GT(none, 0) << "some boards offer none, and the search looks at every cell";
}

TEST_P(ScanOrderTest, APieceNamedByTwoCellsIsSearchedCellByCell) {
    LevelManager& level = f.level();
    Lay(3, 2);
    std::vector<Square*> holding;
    for (Square* s : level.squaresArray)
        if (s && s->item) holding.push_back(s);
    ASSERT_GE(holding.size(), 2u);
    Square* a = holding.front();
    Square* b = holding[1];
    Item* own = b->item;
    // Two cells now name one piece, so a piece no longer identifies a single cell. The result must
    // still equal that of the cell-by-cell search.
    b->item = a->item;
    const std::vector<std::vector<Item*>> fast = level.GetMatches(FindSeparating::NONE, 3);
    EXPECT_EQ(fast, level.GetMatchesCellByCell(FindSeparating::NONE, 3));
    // Gives the second cell its own piece back, so the fixture is taken down with the board as it
    // was laid.
    b->item = own;
}

INSTANTIATE_TEST_SUITE_P(Boards, ScanOrderTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             // Test names may hold only letters, digits and underscores, so "a
                             // full 9x9 board" becomes "afull9x9board". The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
