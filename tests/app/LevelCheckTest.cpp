/*
 * Tests the level checker in two ways: a table of small level texts goes straight through
 * CheckLevel and the exact findings are compared, and the built program's check command is run for
 * its output and exit code. The table's texts come from one helper that joins default parts, so a
 * case replaces just the part it is about and the line numbers it expects follow from the fixed
 * layout. The table writes no files, while the program runs read either the shipped level folder
 * or a temporary folder filled beforehand.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "app/LevelCheck.h"

namespace {

// A small level whose parts each case replaces: the keyword lines, then the grid.
std::string Level(const std::string& grid, const std::string& stars = "STARS 100/200/300\n",
                  const std::string& head = "MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\n") {
    return head + stars + "COLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n" + grid;
}

const std::string kPlain = "11 11 11\n11 11 11\n11 11 11\n";
// Goes with cases about the level text: a score goal depends on no colour, block or ingredient, so
// it adds no finding of its own.
const std::string kScoreGoal = R"({ "targets": [ {"type": 0, "icon": "score", "targetCount": 100} ] })";

struct Case {
    const char* what;
    std::string level;
    // No value means there is no goal list at all, which is a different error from a list that is
    // there but does not read.
    std::optional<std::string> goals;
    // Complete finding lines in the order they are reported. The severity word inside each line
    // also gives the error and warning counts the case expects.
    std::vector<std::string> expected;
};

// Findings give places in two ways. The prefix counts lines and columns of the text from 1, while
// a cell in brackets is (column, row) counted from 0: the first cell of the second row is cell (0,
// 1) and, with the default layout, 9:1. A full row of 16 cuts off the row below it, but a single
// 16 does not, because pieces still slide in from the neighbouring columns.
TEST(LevelCheckTest, FindingsOnBrokenAndSuspiciousLevels) {
    // A grid token is a base digit followed by an obstacle digit. Base 2 counts one block layer
    // and base 5 two, so "20 50 11" holds 3 and a goal of 4 draws a warning. In "26 50 11" the
    // layer under the undestroyable obstacle cannot go, which leaves 2 of the 3, so even a goal of
    // 3 is too many. Colours count from 0: COLOR LIMIT 4 allows colour 3, and COLOR LIMIT 3 does
    // not.
    const std::vector<Case> cases = {
        {"a sound level", Level(kPlain), kScoreGoal, {}},
        {"every malformed line, not only the first",
         Level("11 11 11\n11 1x 11\n11 11 11\n", "STARS 100/200/300\n", "MODE 0\nSIZE 3/3\nLIMIT 0/x\nCOLOR LIMIT 4\n"),
         kScoreGoal,
         {"lvl.txt:3: error: LIMIT: \"x\" is not a 32-bit whole number",
          "lvl.txt:9:4: error: cell \"1x\" must start with two digits"}},
        {"a grid line too many", Level(kPlain + "11 11 11\n"), kScoreGoal,
         {"lvl.txt:11:1: error: cell 1 of grid row 4 lies beyond the 3x3 board"}},
        {"no STARS line", Level(kPlain, ""), kScoreGoal,
         {"lvl.txt: error: star thresholds must be positive (star1 0, star3 0); is the STARS line missing?"}},
        {"no goal list", Level(kPlain), std::nullopt, {"lvl.txt: error: no goal list: there is no lvl.json"}},
        {"a goal list that does not read", Level(kPlain), R"({ "targets": [ {"type": 0, "icon": "score"} ] })",
         {"lvl.json:1:16: error: targets[0]: missing field \"targetCount\""}},
        {"thresholds that do not rise", Level(kPlain, "STARS 100/100/300\n"), kScoreGoal,
         {"lvl.txt:5: warning: the star thresholds must rise, but star 2 (100) is not above star 1 (100)"}},
        {"the third threshold below the second", Level(kPlain, "STARS 100/300/200\n"), kScoreGoal,
         {"lvl.txt:5: warning: the star thresholds must rise, but star 3 (200) is not above star 2 (300)"}},
        {"a colour past the colour limit", Level(kPlain),
         R"({ "targets": [ {"type": 1, "icon": "item_red", "color": 3, "targetCount": 10} ] })",
         {}},
        {"a colour past a lower colour limit", Level(kPlain, "STARS 100/200/300\n", "MODE 1\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 3\n"),
         R"({ "targets": [ {"type": 1, "icon": "item_blue", "color": 3, "targetCount": 10} ] })",
         {"lvl.json: warning: targets[0] collects colour 3, but the level's pieces come in colours 0 to 2 (COLOR LIMIT 3): no piece "
          "can feed it"}},
        {"a colour no piece has", Level(kPlain), R"({ "targets": [ {"type": 1, "icon": "item_red", "color": 5, "targetCount": 10} ] })",
         {"lvl.json: warning: targets[0] collects colour 5, but the level's pieces come in colours 0 to 3 (COLOR LIMIT 4): no piece "
          "can feed it"}},
        {"a goal met before the first move", Level(kPlain),
         R"({ "targets": [ {"type": 1, "icon": "item_red", "color": 0, "targetCount": 0} ] })",
         {"lvl.json: warning: targets[0] asks for 0: it is met before the first move"}},
        {"a blocks goal on a level without blocks", Level(kPlain), R"({ "targets": [ {"type": 3, "icon": "block", "targetCount": 4} ] })",
         {"lvl.json: warning: targets[0] asks for 4 block layers, but the level has no block cells (grid tokens 2x and 5x)"}},
        {"a blocks goal larger than the blocks", Level("20 50 11\n11 11 11\n11 11 11\n"),
         R"({ "targets": [ {"type": 3, "icon": "block", "targetCount": 4} ] })",
         {"lvl.json: warning: targets[0] asks for 4 block layers, but the level's 3 cannot give that many"}},
        {"a layer under an undestroyable block never goes", Level("26 50 11\n11 11 11\n11 11 11\n"),
         R"({ "targets": [ {"type": 3, "icon": "block", "targetCount": 3} ] })",
         {"lvl.json: warning: targets[0] asks for 3 block layers, but the level's 3 (2 of them clearable) cannot give that many"}},
        {"a solid box goal is fed by the refill's boxes", Level(kPlain),
         R"({ "targets": [ {"type": 3, "icon": "solid_box", "targetCount": 9} ] })",
         {}},
        {"ingredients with no way out", Level("11 11 11\n11 11 11\n16 16 16\n"),
         R"({ "targets": [ {"type": 2, "icon": "ingredient_1", "targetCount": 2} ] })",
         {"lvl.json: warning: targets[0] (ingredient \"ingredient_1\") can never be met: no column's lowest cell is ever refilled, so "
          "no ingredient can fall out"}},
        {"ingredients leave past holes and through one open column", Level("11 11 11\n11 11 00\n16 11 00\n"),
         R"({ "targets": [ {"type": 2, "icon": "ingredient_1", "targetCount": 2} ] })",
         {}},
        {"cells under undestroyable blocks", Level("16 16 16\n11 11 11\n", "STARS 100/200/300\n",
                                                 "MODE 0\nSIZE 3/2\nLIMIT 0/20\nCOLOR LIMIT 4\n"),
         kScoreGoal,
         {"lvl.txt:9:1: warning: cell (0, 1) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:9:4: warning: cell (1, 1) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:9:7: warning: cell (2, 1) is never refilled: once its piece goes, no piece falls or slides into it"}},
        {"a cell under an undestroyable block still fed by a slide", Level("11 16 11\n11 11 11\n11 11 11\n"), kScoreGoal, {}},
        {"a solid box above a column holds the refill only until it breaks", Level("14 11 11\n11 11 11\n11 11 11\n"), kScoreGoal, {}},
        {"a box broken only by the piece below it, and never refilled", Level("16 16 16\n16 14 16\n11 11 11\n"), kScoreGoal,
         {"lvl.txt:9:4: warning: cell (1, 1) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:10:1: warning: cell (0, 2) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:10:4: warning: cell (1, 2) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:10:7: warning: cell (2, 2) is never refilled: once its piece goes, no piece falls or slides into it"}},
        {"a box nothing can break, and the cells it shuts off", Level("11 16 11\n16 14 16\n11 16 11\n"), kScoreGoal,
         {"lvl.txt:9:4: warning: the solid box at cell (1, 1) can never be broken: no piece ever stands beside it",
          "lvl.txt:10:1: warning: cell (0, 2) is never refilled: once its piece goes, no piece falls or slides into it",
          "lvl.txt:10:7: warning: cell (2, 2) is never refilled: once its piece goes, no piece falls or slides into it"}},
        {"digits the board ignores", Level("11 41 11\n11 12 11\n00 11 04\n"), kScoreGoal,
         {"lvl.txt:8:4: warning: cell (1, 0) \"41\": base kind 4 builds a plain cell and drops its obstacle (base kinds: 0 hole, 1 "
          "cell, 2 block, 5 double block)",
          "lvl.txt:9:4: warning: cell (1, 1) \"12\": obstacle 2 places nothing (obstacles: 3 cage, 4 solid box, 6 undestroyable, 7 "
          "thriving)"}},
        {"rows the text leaves short or out", Level("11 11\n11 11 11\n"), kScoreGoal,
         {"lvl.txt: warning: the board is 3 rows high, but the text has 2 grid lines: the rows below them stay plain cells",
          "lvl.txt:8: warning: grid row 1 has 2 cells, but the board is 3 wide: the rest of the row stays plain cells"}},
    };
    for (const Case& c : cases) {
        // The two names are just labels for the findings here; the contents are passed as text.
        const LevelCheckResult r = CheckLevel(c.level, "lvl.txt", c.goals, "lvl.json");
        // Comparing whole vectors makes an extra, missing or reordered finding fail too. A failed
        // case does not stop the loop, so the label tells which one it was.
        EXPECT_EQ(r.lines, c.expected) << c.what;
        int errors = 0;
        // The colons on both sides match the severity field rather than the word somewhere in a
        // message.
        for (const std::string& line : c.expected) errors += line.find(": error: ") != std::string::npos;
        EXPECT_EQ(r.errors, errors) << c.what;
        // Whatever is not an error must be a warning: the case of the unbreakable box lists three
        // lines without an error, so it expects 0 errors and 3 warnings.
        EXPECT_EQ(r.warnings, static_cast<int>(c.expected.size()) - errors) << c.what;
    }
}

std::filesystem::path ResourceDir() { return std::getenv("PW_RESOURCES"); }

TEST(LevelCheckTest, EveryShippedLevelPasses) {
    // Levels are added all the time; every text in the folder is checked, whatever their number.
    int texts = 0;
    // Counts the texts directly inside the folder, without going into subfolders; the goal lists
    // beside them have another extension and are left out.
    for (const auto& entry : std::filesystem::directory_iterator(ResourceDir() / "Levels"))
        texts += entry.path().extension() == ".txt";
    // Without a lower bound, an empty or wrong folder would give a count of 0 that the summary
    // could still agree with.
    ASSERT_GE(texts, 32);
    // The program gets the folder, not a list of files, so the count in its summary shows whether
    // it found the same texts as the loop above.
    const pw::test::ProgramRun run = pw::test::RunProgram({"check", (ResourceDir() / "Levels").string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // A warning on a shipped level is a slip a player would meet (an ignored digit, a cell
    // never refilled, a goal nothing can feed), so shipped levels carry none.
    EXPECT_NE(run.out.find("checked " + std::to_string(texts) + " levels: 0 errors, 0 warnings"), std::string::npos)
        << run.out;
}

TEST(LevelCheckTest, AnErrorInAnyFileFailsTheRun) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("pw-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the program reads them.
    std::ofstream(dir / "good.txt") << Level(kPlain);
    std::ofstream(dir / "good.json") << kScoreGoal;
    std::ofstream(dir / "bad.txt") << Level(kPlain, "STARS 100/x/300\n");
    // The goal list of the bad level is sound, so the STARS line is its one fault and the error
    // count below is exactly 1.
    std::ofstream(dir / "bad.json") << kScoreGoal;

    const pw::test::ProgramRun good = pw::test::RunProgram({"check", (dir / "good.txt").string()});
    EXPECT_EQ(good.exitCode, 0) << good.out;
    // Compared in full: a sound level prints no line of its own, and a count of one takes the
    // singular "level".
    EXPECT_EQ(good.out, "checked 1 level: 0 errors, 0 warnings\n");

    const pw::test::ProgramRun both = pw::test::RunProgram({"check", (dir / "good.txt").string(), (dir / "bad.txt").string()});
    // One bad file decides the exit code even though the file before it passed.
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_EQ(both.out, (dir / "bad.txt").string() + ":5: error: STARS: \"x\" is not a 32-bit whole number\n"
                        "checked 2 levels: 1 error, 0 warnings\n");

    // A call without a path is a usage error: it exits with 2 rather than the 1 for bad levels,
    // and its message goes to the error stream.
    const pw::test::ProgramRun none = pw::test::RunProgram({"check"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("check needs"), std::string::npos) << none.err;
    // The checks above do not end the test when they fail, so the folder is removed in that case
    // too.
    std::filesystem::remove_all(dir);
}

}  // namespace
