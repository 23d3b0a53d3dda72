/*
 * Loads the game's real level files and goal lists from the directory in PW_RESOURCES and checks
 * that they make playable levels. LoadShipped joins the two parsers, and BuiltKind and HoldsPiece
 * model what the board makes of a raw cell, so that the checks judge the board the player gets and
 * not just the digits in the text. One suite examines each level by itself; another test gathers
 * all levels to see that together they use every goal kind, limit and cell code. The tests first
 * assert that the directory is set, since without it the files would be looked up relative to the
 * working directory.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/LevelTextLoader.h"
#include "core/TargetObject.h"

namespace {

// Levels are numbered from 1 without gaps. A level added beyond this number is not tested until
// the constant is raised.
constexpr int kShippedLevels = 32;

// An unset variable gives an empty path, because building a path from a null pointer is not
// allowed.
std::filesystem::path ResourceDir()
{
    const char* dir = std::getenv("PW_RESOURCES");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

std::string ReadFile(const std::filesystem::path& file)
{
    // Binary mode keeps CRLF line ends as they are stored, so the loader is tested on the real
    // bytes. A file that cannot be opened reads as an empty string, which is why LoadShipped
    // checks that it exists.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the raw text beside the parsed fields, because the number of cells written on a line can
// no longer be told from the loaded grid.
struct ShippedLevel {
    int number = 0;
    std::string text;
    TargetLevel goals;
    LevelFields fields;
};

// Loads level n as the game would, reporting any failure as a test failure.
ShippedLevel LoadShipped(int n)
{
    ShippedLevel level;
    level.number = n;
    const auto dir = ResourceDir();
    const auto levelFile = dir / "Levels" / (std::to_string(n) + ".txt");
    const auto goalFile = dir / "Targets" / ("Level" + std::to_string(n) + ".json");
    // These must be EXPECT, not ASSERT: a fatal gtest assertion returns without a value and so
    // does not compile in a function that returns one.
    EXPECT_TRUE(std::filesystem::exists(levelFile)) << levelFile;
    EXPECT_TRUE(std::filesystem::exists(goalFile)) << goalFile;
    level.text = ReadFile(levelFile);

    std::string error;
    const auto goals = ParseTargetLevel(ReadFile(goalFile), "Targets/Level" + std::to_string(n), error);
    EXPECT_TRUE(goals) << error;
    if (goals)
        level.goals = *goals;
    // If the goal list did not parse, the null pointer makes the loader fail too. The level is
    // still returned, so callers that need a sound one must check levelLoaded.
    const auto result = ProcessGameDataFromString(level.text, level.fields, goals ? &*goals : nullptr);
    EXPECT_TRUE(result.ok) << DescribeFailure(result, "Levels/" + std::to_string(n));
    return level;
}

bool IsObstacle(SquareTypes kind)
{
    return kind == SquareTypes::WIREBLOCK || kind == SquareTypes::SOLIDBLOCK || kind == SquareTypes::UNDESTROYABLE
        || kind == SquareTypes::THRIVING;
}

// What a built cell becomes: base kinds other than 0, 1, 2, 5 build a bare cell, and only
// an obstacle of kind 3, 4, 6 or 7 is placed.
SquareTypes BuiltKind(const SquareBlocks& cell)
{
    switch (cell.block) {
    case SquareTypes::NONE: return SquareTypes::NONE;
    case SquareTypes::EMPTY:
    case SquareTypes::BLOCK:
    case SquareTypes::DOUBLEBLOCK:
        // The obstacle wins over the base: "13" and "53" both become WIREBLOCK. An obstacle digit
        // outside the four kinds is ignored, so "15" stays EMPTY.
        if (IsObstacle(cell.obstacle))
            return cell.obstacle;
        // Without an obstacle a double block is built as BLOCK: "50" and "20" give the same kind
        // here, though blockLayers below counts two layers for the first and one for the second.
        return cell.block == SquareTypes::DOUBLEBLOCK ? SquareTypes::BLOCK : cell.block;
    default: return SquareTypes::EMPTY;
    }
}

// WIREBLOCK is left out of the list on purpose: a cell under wire still has a piece in it, while
// the other three obstacles fill their cell.
bool HoldsPiece(SquareTypes built)
{
    return built != SquareTypes::NONE && built != SquareTypes::SOLIDBLOCK && built != SquareTypes::UNDESTROYABLE
        && built != SquareTypes::THRIVING;
}

class EveryShippedLevel : public testing::TestWithParam<int> {};

TEST_P(EveryShippedLevel, LoadsAsAFairLevel)
{
    ASSERT_FALSE(ResourceDir().empty()) << "PW_RESOURCES is not set";
    const ShippedLevel level = LoadShipped(GetParam());
    const LevelFields& f = level.fields;
    ASSERT_TRUE(f.levelLoaded);

    // A loose grid line is legal but almost always a typo: insist on a full grid.
    int gridLines = 0;
    std::istringstream lines(level.text);
    for (std::string line; std::getline(lines, line);) {
        // Finds grid lines by their first character. A line holding only a carriage return is
        // skipped as well, and one at the end of a grid line is blank space to the token count.
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        std::istringstream tokens(line);
        int count = 0;
        for (std::string token; tokens >> token;)
            ++count;
        EXPECT_EQ(count, f.maxCols) << "grid line " << gridLines + 1;
        ++gridLines;
    }
    EXPECT_EQ(gridLines, f.maxRows);

    EXPECT_LT(f.star1, f.star2);
    EXPECT_LT(f.star2, f.star3);
    EXPECT_GT(f.Limit, 0);

    ASSERT_FALSE(f.targetObject.empty());
    bool modeHasAGoal = false;
    for (const TargetObject& goal : f.targetObject)
        modeHasAGoal = modeHasAGoal || goal.type == f.target;
    EXPECT_TRUE(modeHasAGoal) << "the MODE's goal panel would show no goal";

    int blockLayers = 0;
    for (const SquareBlocks& cell : f.levelSquaresFile)
        blockLayers += cell.block == SquareTypes::BLOCK ? 1 : cell.block == SquareTypes::DOUBLEBLOCK ? 2 : 0;

    const std::map<int32_t, std::string> colourIcons{{0, "item_red"}, {1, "item_yellow"}, {2, "item_green"}, {3, "item_blue"}};
    bool hasIngredientGoal = false;
    for (const TargetObject& goal : f.targetObject) {
        EXPECT_GT(goal.targetCount, 0);
        switch (goal.type) {
        case Target::SCORE: EXPECT_EQ(goal.icon, "score"); break;
        case Target::COLLECT:
            // Has to be fatal: with an unknown colour, at() on the next line would throw.
            ASSERT_TRUE(colourIcons.contains(goal.color)) << "no piece has colour " << goal.color;
            EXPECT_EQ(goal.icon, colourIcons.at(goal.color));
            break;
        case Target::INGREDIENT:
            EXPECT_TRUE(goal.icon == "ingredient_1" || goal.icon == "ingredient_2") << goal.icon;
            hasIngredientGoal = true;
            break;
        case Target::BLOCKS:
            EXPECT_EQ(goal.icon, "block");
            EXPECT_LE(goal.targetCount, blockLayers) << "more layers asked for than the board has";
            break;
        }
    }

    // Off-board positions count as NONE, which holds no piece, so a cell in an edge column has one
    // upper neighbour that can feed it, not two. There is no upper check on row; the loop keeps it
    // below maxRows.
    auto built = [&](int col, int row) {
        if (col < 0 || col >= f.maxCols || row < 0)
            return SquareTypes::NONE;
        return BuiltKind(f.levelSquaresFile[col + row * f.maxCols]);
    };
    for (int col = 0; col < f.maxCols; ++col) {
        // Rows run from the top down, so the last kind that is not NONE is the column's lowest
        // cell. A column made only of holes keeps NONE and fails the ingredient check.
        SquareTypes lowest = SquareTypes::NONE;
        for (int row = 0; row < f.maxRows; ++row) {
            const SquareTypes here = built(col, row);
            // Nothing falls past an undestroyable obstacle; the cell under one is refilled only
            // by a piece sliding down from a side column, so one of its upper neighbours must
            // be able to hold a piece.
            if (row > 0 && built(col, row - 1) == SquareTypes::UNDESTROYABLE && HoldsPiece(here)) {
                EXPECT_TRUE(HoldsPiece(built(col - 1, row - 1)) || HoldsPiece(built(col + 1, row - 1)))
                    << "column " << col << " row " << row << " is walled in under a stone";
            }
            if (here != SquareTypes::NONE)
                lowest = here;
        }
        // Ingredients leave the board from the lowest cell of their column, which must hold a piece.
        if (hasIngredientGoal) {
            EXPECT_TRUE(HoldsPiece(lowest)) << "column " << col;
        }
    }
}

// Range leaves out its end, hence the + 1 to include the last level.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryShippedLevel, testing::Range(1, kShippedLevels + 1));

// Guards coverage: if the only level using some feature is edited away, the set built here lacks
// that entry. The sets are compared for equality, so an unexpected extra kind fails too.
TEST(ShippedLevels, TogetherUseEveryGoalLimitAndCellCode)
{
    ASSERT_FALSE(ResourceDir().empty()) << "PW_RESOURCES is not set";
    std::set<Target> modes;
    std::set<Target> goalKinds;
    std::set<LIMIT> limits;
    std::set<int> baseKinds;
    std::set<int> obstacles;
    for (int n = 1; n <= kShippedLevels; ++n) {
        const ShippedLevel level = LoadShipped(n);
        modes.insert(level.fields.target);
        limits.insert(level.fields.limitType);
        for (const TargetObject& goal : level.fields.targetObject)
            goalKinds.insert(goal.type);
        for (const SquareBlocks& cell : level.fields.levelSquaresFile) {
            // The raw base digit goes in, not the built kind, which would turn a stray 3 into
            // EMPTY and hide it. An obstacle on a hole, as in "04", is not counted, since the cell
            // is built as NONE.
            baseKinds.insert(static_cast<int>(cell.block));
            // Counted only where board construction places it.
            if (IsObstacle(cell.obstacle) && BuiltKind(cell) == cell.obstacle)
                obstacles.insert(static_cast<int>(cell.obstacle));
        }
    }

    const std::set<Target> allTargets{Target::SCORE, Target::COLLECT, Target::INGREDIENT, Target::BLOCKS};
    EXPECT_TRUE(modes == allTargets) << "a goal kind is never a level's MODE";
    EXPECT_TRUE(goalKinds == allTargets) << "a goal kind is never in a goal list";
    EXPECT_TRUE(limits == (std::set<LIMIT>{LIMIT::MOVES, LIMIT::TIME})) << "a limit kind is never used";
    // Only the base kinds the board builds: another digit there is a slip the check reports.
    EXPECT_EQ(baseKinds, (std::set<int>{0, 1, 2, 5}));
    EXPECT_EQ(obstacles, (std::set<int>{3, 4, 6, 7}));
}

TEST(ShippedLevels, FirstLevelIsAPlainScoreLevel)
{
    ASSERT_FALSE(ResourceDir().empty()) << "PW_RESOURCES is not set";
    const ShippedLevel level = LoadShipped(1);
    const LevelFields& f = level.fields;

    EXPECT_EQ(f.target, Target::SCORE);
    EXPECT_EQ(f.limitType, LIMIT::MOVES);
    EXPECT_EQ(f.maxCols, 9);
    EXPECT_EQ(f.maxRows, 9);
    // Every cell must be built EMPTY, so the first board has no holes, blocks or obstacles.
    for (const SquareBlocks& cell : f.levelSquaresFile)
        EXPECT_EQ(BuiltKind(cell), SquareTypes::EMPTY);
}

} // namespace
