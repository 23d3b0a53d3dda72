// The shape detector: which pieces a scan returns, how crossing runs merge and which
// special piece a shape yields on which carrier.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "board/CombineManager.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"

namespace {

using Cell = CellPos;

// Six columns, five rows. Filling the board puts a solid box on its fifth cell in refill
// order, the top-left one, so the boards below leave that cell empty.
std::string Level() { return BoardFixture::LevelText(std::vector<std::string>(5, "11 11 11 11 11 11")); }

// The distinct pieces of a shape that carry a special piece.
std::vector<Item*> Carriers(const std::vector<Item*>& shape) {
    // A crossing shape lists its corner twice, so the set keeps a carrier on that corner from
    // being counted as two. The set is ordered by address, so the order of the result means
    // nothing.
    std::set<Item*> distinct(shape.begin(), shape.end());
    std::vector<Item*> carriers;
    for (Item* item : distinct)
        if (item->nextType != ItemsTypes::NONE) carriers.push_back(item);
    return carriers;
}

bool IsStriped(ItemsTypes kind) {
    return kind == ItemsTypes::HORIZONTAL_STRIPPED || kind == ItemsTypes::VERTICAL_STRIPPED;
}

// Loads one board per test and locks it. The tests then replace its pieces as often as they like
// and scan directly, without running a cascade.
class CombineManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(Level())) << f.why();
        // Scans run while the board is locked, as in a cascade; the move search then waits.
        f.level().DragBlocked(true);
    }
    // Hands out a reference to storage the detector owns. A later scan may change it, so results
    // have to be read before scanning again.
    const std::vector<std::vector<Item*>>& Scan() { return f.level().combineManager->GetCombine(); }

    BoardFixture f;
};

// One board and the shapes a scan should find on it, in the order they are found. An empty list
// means the board must give no shape.
struct ShapeCase {
    const char* name;
    std::vector<std::string> board;
    struct Shape {
        std::vector<Cell> cells;  // in the order the scan lists them
        // A straight run counts 1 on the axis it does not extend along: a row of three is 3 and 1,
        // a column of five is 1 and 5. In an L the corner counts on both axes, giving 3 and 3.
        int hCount, vCount;
        ItemsTypes kind;          // NONE: a plain match, no carrier
        bool anyStripes = false;  // a striped piece of either orientation
    };
    std::vector<Shape> shapes;
};

// A row is listed left to right and then the crossing column top to bottom, so the T has eight
// entries for seven pieces. Three by three yields a package, five along one axis a bomb even when
// the shape also crosses. In the split row the bomb leaves one 0 on its left and two on its right,
// too few on either side.
const ShapeCase kShapes[] = {
    {"row of three",
     {". . . . . .", ". 0 0 0 . .", ". . . . . .", ". . . . . .", ". . . . . ."},
     {{{{1, 1}, {2, 1}, {3, 1}}, 3, 1, ItemsTypes::NONE}}},
    {"L of three and three, the corner listed twice",
     {". . . . . .", ". 0 0 0 . .", ". 0 . . . .", ". 0 . . . .", ". . . . . ."},
     {{{{1, 1}, {2, 1}, {3, 1}, {1, 1}, {1, 2}, {1, 3}}, 3, 3, ItemsTypes::PACKAGE}}},
    {"T of five across and three down",
     {". . . . . .", "0 0 0 0 0 .", ". . 0 . . .", ". . 0 . . .", ". . . . . ."},
     {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 1}, {2, 2}, {2, 3}}, 5, 3, ItemsTypes::BOMB}}},
    {"column of five",
     {". . . 2 . .", ". . . 2 . .", ". . . 2 . .", ". . . 2 . .", ". . . 2 . ."},
     {{{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}, 1, 5, ItemsTypes::BOMB}}},
    {"two separate rows",
     {". . . . . .", "0 0 0 . . .", ". . . . . .", ". . . 1 1 1", ". . . . . ."},
     {{{{0, 1}, {1, 1}, {2, 1}}, 3, 1, ItemsTypes::NONE}, {{{3, 3}, {4, 3}, {5, 3}}, 3, 1, ItemsTypes::NONE}}},
    {"a colour bomb splits a row", {". . . . . .", ". 0 0 0b 0 0", ". . . . . .", ". . . . . .", ". . . . . ."}, {}},
    {"a striped piece runs with plain pieces of its colour",
     {". . . . . .", ". 3h 3 3 . .", ". . . . . .", ". . . . . .", ". . . . . ."},
     {{{{1, 1}, {2, 1}, {3, 1}}, 3, 1, ItemsTypes::NONE}}},
    {"four in a row made by falling pieces",
     {". . . . . .", ". . . . . .", "1 1 1 1 . .", ". . . . . .", ". . . . . ."},
     {{{{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 4, 1, ItemsTypes::NONE, true}}},
};

TEST_F(CombineManagerTest, ShapesAndTheirSpecialPieces) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        // The same fixture serves the whole table, so nothing of the shapes found for one board
        // may show up in the scan of the next.
        ASSERT_TRUE(f.SetBoard(c.board));
        const auto& shapes = Scan();
        // An ASSERT, because the loop indexes the expected shapes and the detector's list by the
        // same position.
        ASSERT_EQ(shapes.size(), c.shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            const ShapeCase::Shape& want = c.shapes[i];
            EXPECT_EQ(CellsOf(shapes[i]), want.cells);
            // The detector's own list runs parallel to the returned shapes: entry i holds the
            // counts for shape i.
            const Combine& found = *f.level().combineManager->combines[i];
            EXPECT_EQ(found.hCount, want.hCount);
            EXPECT_EQ(found.vCount, want.vCount);
            std::vector<Item*> carriers = Carriers(shapes[i]);
            if (want.kind == ItemsTypes::NONE && !want.anyStripes) {
                EXPECT_TRUE(carriers.empty()) << "a plain match places no special piece";
                continue;
            }
            ASSERT_EQ(carriers.size(), 1u) << "exactly one piece of the shape carries it";
            // The pieces were not swapped here, so no direction is set and either kind of stripes
            // passes.
            if (want.anyStripes) EXPECT_TRUE(IsStriped(carriers[0]->nextType));
            else EXPECT_EQ(carriers[0]->nextType, want.kind);
        }
    }
}

// The upper row and column 2 first merge into one shape. The lower row crosses the same column and
// merges with that shape as a whole, which raises the special piece from a package to a bomb.
TEST_F(CombineManagerTest, SecondRowAcrossTheSameColumnMergesWithTheMergedShape) {
    ASSERT_TRUE(f.SetBoard({". . . . . .", ". 1 1 1 . .", ". . 1 . . .", ". 1 1 1 . .", ". . . . . ."}));
    const auto& shapes = Scan();
    const CombineManager& detector = *f.level().combineManager;
    // The merge adds a second shape and leaves the first in the list, so one group of seven pieces
    // gives two entries.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(CellsOf(shapes[0]), (std::vector<Cell>{{1, 1}, {2, 1}, {3, 1}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(detector.combines[0]->nextType, ItemsTypes::PACKAGE);
    // The lower row comes first, followed by the first shape's six entries unchanged, repeated
    // corner included.
    EXPECT_EQ(CellsOf(shapes[1]),
              (std::vector<Cell>{{1, 3}, {2, 3}, {3, 3}, {1, 1}, {2, 1}, {3, 1}, {2, 1}, {2, 2}, {2, 3}}));
    // The width of 5 comes from two rows that are three wide. It is enough for a bomb, just as an
    // unbroken run of five is.
    EXPECT_EQ(detector.combines[1]->hCount, 5);
    EXPECT_EQ(detector.combines[1]->nextType, ItemsTypes::BOMB);
}

// After a swap the stripes follow the swap's direction and a swapped piece carries them:
// the dragged piece when it completed the line, else its partner that moved in.
struct SwapCase {
    const char* name;
    std::vector<std::string> board;  // after the swap
    // Both cells are where the pieces stand after the exchange, since the board above is written
    // that way too.
    Cell dragged, switched;
    // Rows count downward but y points up, so a drag down the board is (0, -1).
    pw::Vec2 moveDirection;
    Cell carrier;
    ItemsTypes kind;
};

// The stripes take the direction of the move and not that of the line: the third case completes a
// column, yet the sideways drag gives horizontal stripes. In the second case the dragged 2 matches
// nothing, and the 0 that moved up to (4, 1) becomes the carrier.
const SwapCase kSwaps[] = {
    {"dragged sideways into a row of four",
     {". . . . . .", ". 0 0 0 0 1", ". . . . . .", ". . . . . .", ". . . . . ."},
     {4, 1}, {5, 1}, {-1, 0}, {4, 1}, ItemsTypes::HORIZONTAL_STRIPPED},
    {"dragged down, the partner moved up into a row of four",
     {". . . . . .", ". 0 0 0 0 .", ". . . . 2 .", ". . . . . .", ". . . . . ."},
     {4, 2}, {4, 1}, {0, -1}, {4, 1}, ItemsTypes::VERTICAL_STRIPPED},
    {"dragged sideways into a column of four",
     {". . . . . .", ". . 3 . . .", ". . 3 . . .", ". . 3 1 . .", ". . 3 . . ."},
     {2, 3}, {3, 3}, {-1, 0}, {2, 3}, ItemsTypes::HORIZONTAL_STRIPPED},
};

TEST_F(CombineManagerTest, SwapPlacesStripesOnTheSwappedPiece) {
    LevelManager& level = f.level();
    for (const SwapCase& c : kSwaps) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.SetBoard(c.board));
        Item* dragged = f.Piece(c.dragged.first, c.dragged.second);
        // Direction and the two swapped pieces are set by hand, as no drag takes place. They must
        // be in place before the scan, which reads them when it picks the carrier and the stripes.
        dragged->moveDirection = c.moveDirection;
        level.lastDraggedItem = dragged;
        level.lastSwitchedItem = f.Piece(c.switched.first, c.switched.second);

        const auto& shapes = Scan();
        // The shape count and the carrier count are asserted because the lines after them take the
        // first element.
        ASSERT_EQ(shapes.size(), 1u);
        std::vector<Item*> carriers = Carriers(shapes[0]);
        ASSERT_EQ(carriers.size(), 1u);
        EXPECT_EQ(carriers[0], f.Piece(c.carrier.first, c.carrier.second));
        EXPECT_EQ(carriers[0]->nextType, c.kind);
    }
    // Clears the swap, so a later scan on this level would not take pieces of the last case for
    // freshly swapped ones.
    level.lastDraggedItem = {};
    level.lastSwitchedItem = {};
}

TEST_F(CombineManagerTest, ScanStartsFromScratch) {
    ASSERT_TRUE(f.SetBoard({". . . . . .", ". 0 0 0 . .", ". . . . . .", ". . . . . .", ". . . . . ."}));
    ASSERT_EQ(Scan().size(), 1u);
    // One 0 fewer leaves a pair. If results of the first scan were kept, the old row of three
    // would still be reported here.
    ASSERT_TRUE(f.SetBoard({". . . . . .", ". 0 0 . . .", ". . . . . .", ". . . . . .", ". . . . . ."}));
    EXPECT_TRUE(Scan().empty());
    // The working list has to be empty as well, not just the result.
    EXPECT_TRUE(f.level().combineManager->tempCombines.empty());
}

}  // namespace
