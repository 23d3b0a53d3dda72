/*
 * Feeds small level texts to ProcessGameDataFromString and checks the LevelFields it fills and the
 * LevelLoadResult it returns. The text is handled line by line from the top, each line writing
 * straight into the caller's level, so the tests look at what a later line may rely on, what a
 * failing line leaves behind and what survives from an earlier load. Most tests go through Load,
 * which supplies a default goal list, and compare the grid as two-digit codes made by Code and
 * Codes. The table-driven suites hold the malformed lines, the spellings of number lists and the
 * effect of the mode on COLLECT ITEMS.
 */
#include "core/LevelTextLoader.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The fields are type, icon, colour, wanted count and count collected so far. Load passes this
// list by default because a level without goals is refused.
const TargetLevel kScoreGoal{{TargetObject{Target::SCORE, "score", 0, 100, 0}}};

// Two digits as a level text writes them, so expectations read like the grid.
std::string Code(const SquareBlocks& cell)
{
    // The casts print the enum's number. The base kind comes first and the obstacle second, so
    // DOUBLEBLOCK with no obstacle reads "50".
    return std::to_string(static_cast<int>(cell.block)) + std::to_string(static_cast<int>(cell.obstacle));
}

// Lists the cells in storage order, row by row from the top: on a board 3 wide, index 3 is the
// first cell of the second row.
std::vector<std::string> Codes(const LevelFields& level)
{
    std::vector<std::string> codes;
    for (const auto& cell : level.levelSquaresFile)
        codes.push_back(Code(cell));
    return codes;
}

// Leaves out the optional callback for STARS lines. Passing nullptr for goals reaches the loader
// unchanged, which is how the missing-list case is tested.
LevelLoadResult Load(std::string_view text, LevelFields& level, const TargetLevel* goals = &kScoreGoal)
{
    return ProcessGameDataFromString(text, level, goals);
}

// Gives every field a value that differs from its neighbours, so that swapped values show up. The
// size is not square either: 3/2 must become 3 columns and 2 rows. Several later tests use this
// text as the level loaded before.
constexpr std::string_view kCollectLevel = "MODE 1\n"
                                           "SIZE 3/2\n"
                                           "LIMIT 1/45\n"
                                           "COLOR LIMIT 4\n"
                                           "STARS 100/200/300\n"
                                           "COLLECT COUNT 20/15\n"
                                           "COLLECT ITEMS 1/3\n"
                                           "11 20 00\n"
                                           "50 13 04\n";

TEST(LevelTextLoader, FullLevelFillsEveryField)
{
    LevelFields level;
    const auto result = Load(kCollectLevel, level);

    ASSERT_TRUE(result.ok) << DescribeFailure(result, "text");
    EXPECT_TRUE(level.levelLoaded);
    EXPECT_EQ(level.target, Target::COLLECT);
    EXPECT_EQ(level.maxCols, 3);
    EXPECT_EQ(level.maxRows, 2);
    // The first LIMIT value picks the kind, here 1 for TIME, and the second is the amount.
    EXPECT_EQ(level.limitType, LIMIT::TIME);
    EXPECT_EQ(level.Limit, 45);
    EXPECT_EQ(level.colorLimit, 4);
    EXPECT_EQ(level.star1, 100);
    EXPECT_EQ(level.star2, 200);
    EXPECT_EQ(level.star3, 300);
    EXPECT_EQ(level.ingrCountTarget, (std::array<int32_t, 2>{20, 15}));
    EXPECT_EQ(level.collectItems, (std::array{CollectItems::Item1, CollectItems::Item3}));
    // In a COLLECT level the COLLECT ITEMS line fills collectItems only, so the ingredient targets
    // stay None.
    EXPECT_EQ(level.ingrTarget, (std::array{Ingredients::None, Ingredients::None}));
    EXPECT_EQ(Codes(level), (std::vector<std::string>{"11", "20", "00", "50", "13", "04"}));
    EXPECT_EQ(level.targetObject, kScoreGoal.targets);
}

// One text that must be refused, with the place and part of the message expected.
struct MalformedCase {
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // characters gtest allows there.
    const char* name;
    const char* text;
    // Counted from 1, empty lines included; 0 when the failure belongs to no single line.
    int line;
    const char* reasonPart;
    int column = 0; // where a cell is to blame; 0 for the whole line
};

// gtest finds this by argument lookup and prints the case's name; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedLevel : public testing::TestWithParam<MalformedCase> {};

// Each text is loaded into a level already marked as loaded. The loader has to clear that mark
// itself, or a caller checking only levelLoaded would go on with a half-read level.
TEST_P(MalformedLevel, StopsAtTheLineAndStaysUnloaded)
{
    const auto& c = GetParam();
    LevelFields level;
    level.levelLoaded = true; // left over from the previous level
    const auto result = Load(c.text, level);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(level.levelLoaded);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.column, c.column);
    EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << result.reason;
}

INSTANTIATE_TEST_SUITE_P(
    LevelTextLoader, MalformedLevel,
    testing::Values(
        MalformedCase{"ModeNotANumber", "MODE one\n", 1, "\"one\""},
        MalformedCase{"ModeTakesOneValue", "MODE 1/2\n", 1, "MODE"},
        MalformedCase{"EmptyLinesCount", "MODE 0\n\n\nSIZE x/9\n", 4, "\"x\""},
        MalformedCase{"CrlfEmptyLinesCount", "MODE 0\r\n\r\nSIZE 9\r\n", 3, "needs 2"},
        MalformedCase{"SizeOneValue", "SIZE 9\n", 1, "needs 2"},
        MalformedCase{"SizeEmptyPiecesDoNotCount", "SIZE 9//\n", 1, "found 1"},
        MalformedCase{"LimitOneValue", "MODE 0\nLIMIT 0/\n", 2, "LIMIT needs 2"},
        MalformedCase{"StarsTwoValues", "STARS 100/200\n", 1, "STARS needs 3"},
        MalformedCase{"NumberBeyond32Bits", "LIMIT 0/2147483648\n", 1, "2147483648"},
        MalformedCase{"TwoSigns", "COLOR LIMIT +-4\n", 1, "+-4"},
        MalformedCase{"CollectCountThreeValues", "COLLECT COUNT 1/2/3\n", 1, "at most 2"},
        // Even where the line would write nothing (a score level), its values must be sound.
        MalformedCase{"CollectItemsThreeValues", "MODE 0\nCOLLECT ITEMS 1/2/3\n", 2, "at most 2"},
        MalformedCase{"GridBeforeSize", "MODE 0\n11 11\nSIZE 2/1\n", 2, "before SIZE"},
        MalformedCase{"SizeWithoutBlankIsGrid", "SIZE9/9\n", 1, "before SIZE"},
        MalformedCase{"TokenOneCharacter", "SIZE 2/1\n11 1\n", 2, "two digits", 4},
        MalformedCase{"TokenFirstNotDigit", "SIZE 2/1\nx1 11\n", 2, "\"x1\"", 1},
        MalformedCase{"TokenSecondNotDigit", "SIZE 2/1\n11  1x\n", 2, "\"1x\"", 5},
        MalformedCase{"MoreRowsThanSize", "SIZE 2/1\n11 11\n11\n", 3, "beyond the 2x1 board", 1},
        MalformedCase{"LastRowTooLong", "SIZE 2/2\n11 11\n11 11 11\n", 3, "beyond the 2x2 board", 7},
        // A terminal must not act on what a broken file holds.
        MalformedCase{"ControlBytesInACell", "SIZE 2/1\n11 1\x1b[2J\n", 2, "cell \"1\\x1b[2J\" must start", 4},
        MalformedCase{"ControlBytesInANumber", "LIMIT 0/\x07\x9b\n", 1, "\"\\x07\\x9b\" is not"},
        MalformedCase{"SizeZeroColumns", "SIZE 0/9\n", 1, "1 to 20"},
        MalformedCase{"SizeNegativeRows", "SIZE 9/-1\n", 1, "1 to 20"},
        MalformedCase{"SizeTooWide", "SIZE 21/9\n", 1, "1 to 20"},
        MalformedCase{"NoStarsLine", "MODE 0\nSIZE 1/1\n11\n", 0, "star thresholds must be positive"},
        MalformedCase{"FirstStarZero", "STARS 0/100/200\n", 0, "star thresholds must be positive"},
        MalformedCase{"ThirdStarNegative", "STARS 100/200/-1\n", 0, "star thresholds must be positive"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(LevelTextLoader, LinesBeforeTheFailureHaveTakenEffect)
{
    LevelFields level;
    const auto result = Load("MODE 2\nLIMIT 1/60\nSIZE 5\nSTARS 1/2/3\n", level);

    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(level.target, Target::INGREDIENT);
    EXPECT_EQ(level.Limit, 60);
    EXPECT_EQ(level.star1, 0);
}

TEST(LevelTextLoader, MissingGoalListFailsBeforeAnyLine)
{
    LevelFields level;
    level.levelLoaded = true;
    const auto result = Load("MODE 1\nSTARS 1/2/3\n", level, nullptr);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 0);
    EXPECT_EQ(result.reason, "missing goal list");
    EXPECT_FALSE(level.levelLoaded);
    // MODE 1 would have made this COLLECT, so SCORE shows that no line was read.
    EXPECT_EQ(level.target, Target::SCORE);
}

// A STARS line and the three numbers it must give.
struct ValueCase {
    const char* line;
    int32_t star1, star2, star3;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class StarsValues : public testing::TestWithParam<ValueCase> {};

TEST_P(StarsValues, AreReadFromTheValuePart)
{
    LevelFields level;
    const auto result = Load(GetParam().line, level);

    ASSERT_TRUE(result.ok) << GetParam().line << ": " << result.reason;
    EXPECT_EQ(level.star1, GetParam().star1);
    EXPECT_EQ(level.star2, GetParam().star2);
    EXPECT_EQ(level.star3, GetParam().star3);
}

// Empty pieces between slashes are skipped, blanks around a number are dropped, and pieces after
// the third are not even parsed, so the "x" in the fourth case does no harm. The keyword is taken
// out wherever it stands in the line, which turns "STARS300 STARS" into 300. The last case uses
// 2147483647, the largest 32-bit value; one more is refused in the malformed table.
INSTANTIATE_TEST_SUITE_P(LevelTextLoader, StarsValues,
                         testing::Values(ValueCase{"STARS 100/200/300", 100, 200, 300},
                                         ValueCase{"STARS\t+100 / -200 /300 \t", 100, -200, 300},
                                         ValueCase{"STARS /100//200/300/", 100, 200, 300},
                                         ValueCase{"STARS 100/200/300/400/x", 100, 200, 300},
                                         ValueCase{"STARS 100/200/STARS300 STARS", 100, 200, 300},
                                         ValueCase{"STARS 2147483647/0/2147483647", 2147483647, 0, 2147483647}));

// SIZE 7/10/4 uses the first two values and ignores the third. It makes 7 * 10 = 70 cells at once,
// each starting as "10", an EMPTY base without obstacle. The blank line is not a grid row, so "30"
// lands in cell 0, while the last cell, 69, keeps its starting value.
TEST(LevelTextLoader, SizeGivesWidthFirstWithFreshCells)
{
    LevelFields level;
    const auto result = Load("STARS 1/2/3\nSIZE 7/10/4\n\n30\n", level);

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(level.maxCols, 7);
    EXPECT_EQ(level.maxRows, 10);
    ASSERT_EQ(level.levelSquaresFile.size(), 70u);
    EXPECT_EQ(Code(level.levelSquaresFile[0]), "30");
    EXPECT_EQ(Code(level.levelSquaresFile[69]), "10");
}

// The STARS line between the two grid lines must not advance the row: "13 14" belongs to row 1,
// cells 2 and 3.
TEST(LevelTextLoader, GridRowsCountOnlyGridLines)
{
    LevelFields level;
    const auto result = Load("SIZE 2/2\n20\nSTARS 1/2/3\n13 14\n", level);

    ASSERT_TRUE(result.ok) << result.reason;
    // The short first row leaves its second cell fresh.
    EXPECT_EQ(Codes(level), (std::vector<std::string>{"20", "10", "13", "14"}));
}

// A cell's index is its place in the line plus row * width. On a board 2 wide the third cell of
// row 0 gets index 2, the first cell of row 1, so "50" is stored there and then replaced by "13"
// from the next line. Cell 3 is not written and stays "10". Only a cell past the end of the board
// is an error.
TEST(LevelTextLoader, LongRowSpillsIntoTheNextRowWhichOverwritesIt)
{
    LevelFields level;
    const auto result = Load("SIZE 2/2\nSTARS 1/2/3\n20 20 50\n13\n", level);

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(Codes(level), (std::vector<std::string>{"20", "20", "13", "10"}));
}

// The loader does not judge whether a pair of digits makes sense: "31" is stored with WIREBLOCK as
// its base, and deciding what such a cell becomes is left to board construction. Only the first
// two characters count, so "117" is read as "11".
TEST(LevelTextLoader, TokensKeepTheirDigitsRaw)
{
    LevelFields level;
    const auto result = Load("SIZE 4/1\nSTARS 1/2/3\n50 04 31 117\n", level);

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(level.levelSquaresFile[0], (SquareBlocks{SquareTypes::DOUBLEBLOCK, SquareTypes::NONE}));
    EXPECT_EQ(level.levelSquaresFile[1], (SquareBlocks{SquareTypes::NONE, SquareTypes::SOLIDBLOCK}));
    EXPECT_EQ(level.levelSquaresFile[2], (SquareBlocks{SquareTypes::WIREBLOCK, SquareTypes::EMPTY}));
    EXPECT_EQ(level.levelSquaresFile[3], (SquareBlocks{SquareTypes::EMPTY, SquareTypes::EMPTY}));
}

// A text with a COLLECT ITEMS line and the two arrays it must leave. At most one of them is
// written, depending on the mode.
struct CollectItemsCase {
    const char* text;
    std::array<CollectItems, 2> collectItems;
    std::array<Ingredients, 2> ingrTarget;
};

void PrintTo(const CollectItemsCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CollectItemsLine : public testing::TestWithParam<CollectItemsCase> {};

// The line acts on the mode known when it is read, so MODE has to come first. In the first case
// the target is still SCORE at that moment and the items are dropped, though MODE 1 follows. With
// mode 2 a single value fills the first ingredient and leaves the second None; mode 3 writes
// neither array.
TEST_P(CollectItemsLine, WritesWhatTheModeSoFarSays)
{
    LevelFields level;
    const auto result = Load(GetParam().text, level);

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(level.collectItems, GetParam().collectItems);
    EXPECT_EQ(level.ingrTarget, GetParam().ingrTarget);
}

constexpr std::array kNoItems{CollectItems::None, CollectItems::None};
constexpr std::array kNoIngredients{Ingredients::None, Ingredients::None};

INSTANTIATE_TEST_SUITE_P(
    LevelTextLoader, CollectItemsLine,
    testing::Values(CollectItemsCase{"COLLECT ITEMS 1/2\nMODE 1\nSTARS 1/2/3\n", kNoItems, kNoIngredients},
                    CollectItemsCase{"MODE 1\nCOLLECT ITEMS 4/2\nSTARS 1/2/3\n",
                                     {CollectItems::Item4, CollectItems::Item2}, kNoIngredients},
                    CollectItemsCase{"MODE 2\nCOLLECT ITEMS 2\nSTARS 1/2/3\n", kNoItems,
                                     {Ingredients::Ingredient2, Ingredients::None}},
                    CollectItemsCase{"MODE 3\nCOLLECT ITEMS 1/2\nSTARS 1/2/3\n", kNoItems, kNoIngredients}));

TEST(LevelTextLoader, CrlfLoadsTheSameAsLf)
{
    // Every line end becomes CRLF, followed by a blank CRLF line.
    std::string crlf;
    for (char c : kCollectLevel) {
        // The three characters added here and the newline appended below make "\r\n\r\n", so the
        // loader must strip the carriage return and also see the second line as empty.
        if (c == '\n')
            crlf += "\r\n\r";
        crlf += c;
    }
    LevelFields fromLf;
    LevelFields fromCrlf;
    ASSERT_TRUE(Load(kCollectLevel, fromLf).ok);
    const auto result = Load(crlf, fromCrlf);

    ASSERT_TRUE(result.ok) << DescribeFailure(result, "crlf");
    EXPECT_TRUE(fromCrlf == fromLf);
}

// The same LevelFields is used for two loads, and the second text has only a STARS line. MODE,
// LIMIT and SIZE are not reset in between, so a level text must name each field it does not want
// to inherit.
TEST(LevelTextLoader, UnnamedFieldsKeepThePreviousLevelsValues)
{
    LevelFields level;
    ASSERT_TRUE(Load(kCollectLevel, level).ok);
    const TargetLevel blocksGoal{{TargetObject{Target::BLOCKS, "block", 0, 12, 0}}};
    const auto result = Load("STARS 5/6/7\n", level, &blocksGoal);

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(level.target, Target::COLLECT);
    EXPECT_EQ(level.Limit, 45);
    EXPECT_EQ(level.maxCols, 3);
    EXPECT_EQ(level.star1, 5);
    // The goals, unlike the other fields, always come from this level's goal list.
    EXPECT_EQ(level.targetObject, blocksGoal.targets);
}

// Progress is counted in the level's own goals. If they shared storage with the list passed in,
// playing a level once would leave that list already completed for the next load.
TEST(LevelTextLoader, GoalsAreCopiesTheLevelCanCountOn)
{
    const TargetLevel goals{{TargetObject{Target::COLLECT, "item_red", 0, 20, 0}}};
    LevelFields level;
    ASSERT_TRUE(Load(kCollectLevel, level, &goals).ok);

    level.targetObject[0].countCollected = 20;

    EXPECT_TRUE(level.targetObject[0].Done());
    EXPECT_EQ(goals.targets[0].countCollected, 0);
}

// The callback runs during the load, once per STARS line, and reads the level by reference. Seeing
// 10 and then 40 proves that the new star1 is in place before each call; a call made too early
// would record the value before it.
TEST(LevelTextLoader, EachStarsLineNotifiesAfterItsValuesAreSet)
{
    LevelFields level;
    std::vector<int32_t> seen;
    const auto result = ProcessGameDataFromString("STARS 10/20/30\nMODE 0\nSTARS 40/50/60\n", level, &kScoreGoal,
                                                  [&] { seen.push_back(level.star1); });

    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 40}));
}

TEST(LevelTextLoader, DescribeFailureNamesTheSourceAndLine)
{
    EXPECT_EQ(DescribeFailure({false, 4, "SIZE needs 2 values"}, "Levels/3"), "Levels/3 line 4: SIZE needs 2 values");
    EXPECT_EQ(DescribeFailure({false, 0, "missing goal list"}, "Levels/3"), "Levels/3: missing goal list");
    EXPECT_EQ(DescribeFailure({false, 9, "cell \"1x\" must start with two digits", 4, "/tmp/try.txt"}),
              "/tmp/try.txt line 9, column 4: cell \"1x\" must start with two digits");
    EXPECT_EQ(DescribeFailure({false, 0, "missing goal list", 0, "Targets/Level3.json"}), "Targets/Level3.json: missing goal list");
    EXPECT_EQ(DescribeFailure({false, 0, "missing level text"}), "level: missing level text");
}

} // namespace
