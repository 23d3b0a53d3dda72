/*
 * Feeds whole scripts to RunScript and judges them by the status, output and error text that come
 * back. Status 0 means every line passed, 1 that an expectation failed, and 2 that a line could
 * not be read or carried out. Most checks sit in the scripts themselves as expect lines; the tests
 * that need several values at once parse the JSON that dump prints. Tests with many small scripts
 * share RunCases, which takes a table of scripts with the status and message each should give.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "app/ScriptRunner.h"
#include "level/LevelManager.h"

namespace {

using pw::test::RunScript;
using pw::test::ScriptResult;

// The state is checked twice while the menu is open, by expect and in the dump's own text, so the
// two must agree.
TEST(ScriptRunnerTest, TheBackKeyPausesALevelAndThePauseMenuPlaysOn) {
    ScriptResult r = RunScript("level 2\nkey back\nwait 1\nexpect state Pause\ndump\n"
                               "press CanvasGlobal/MenuPause/Image/Play\nexpect state Playing\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"state\":\"Pause\""), std::string::npos) << r.out;
}

// Each script confirms the Pause state before it tries a way out, so a back key that did nothing
// could not pass.
TEST(ScriptRunnerTest, ThePauseEndsWithItsPlayButtonOrWithTheNextLevel) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        // A second back key leaves the menu open: only Play, or a new level, ends the pause.
        {"the back key twice", "level 1\nkey back\nwait 1\nkey back\nwait 1\nexpect state Pause\n"
                               "press CanvasGlobal/MenuPause/Image/Play\nwait 1\nexpect state Playing\n"},
        {"another level", "level 1\nkey back\nwait 1\nexpect state Pause\nlevel 2\nexpect level 2\n"},
        {"the game scene again", "level 2\nkey back\nwait 1\nexpect state Pause\nscene game\nwait 5\nexpect state Playing\n"},
    };
    for (const Case& c : cases) {
        ScriptResult r = RunScript(c.script);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    }
}

TEST(ScriptRunnerTest, TheClockRunsAgainOnceThePauseEnds) {
    // Pause, play on, and the clock counts down from where it stood.
    ScriptResult r = RunScript("level 1\nkey back\nwait 1\ndump\nwait 5\ndump\n"
                               "press CanvasGlobal/MenuPause/Image/Play\nwait 5\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> left;
    // The key with its quotes and colon is 11 characters, so the number starts at `at + 11`; stod
    // stops at the first character after it. Searching on from `at + 1` finds the next dump's
    // value.
    for (size_t at = r.out.find("\"timeleft\":"); at != std::string::npos; at = r.out.find("\"timeleft\":", at + 1))
        left.push_back(std::stod(r.out.substr(at + 11)));
    // One value for each of the three dumps; fewer would make the indexing below read past the
    // end.
    ASSERT_EQ(left.size(), 3u) << r.out;
    // These two dumps are five seconds apart inside the pause, so even a small drift is an error.
    EXPECT_DOUBLE_EQ(left[0], left[1]) << "paused";
    // The half second leaves room for the frames around the button press.
    EXPECT_NEAR(left[1] - left[2], 5, 0.5) << "playing again";
}

// Paths name the row first, then the column: board.4.2 is the "2h" in the fifth line, colour 2 and
// kind 2. The "." before it leaves the cell at column 0 alone.
TEST(ScriptRunnerTest, ABoardWrittenByScriptReadsBackFromTheDump) {
    ScriptResult r = RunScript(
        "level 1\n"
        "board\n"
        "0 1 2 3 0 1 2 3 0\n1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n. 1 2h 3 0 1 2 3 0\n"
        "1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n0 1 2 3 0 1 2 3 0\n"
        "expect board.0.1.color 1\n"
        "expect board.4.2.color 2\n"
        "expect board.4.2.kind 2\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ScriptRunnerTest, PressingAButtonThatIsNotShownIsAnError) {
    ScriptResult r = RunScript("level 1\npress CanvasGlobal/MenuComplete/Image/Next\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("test:2:"), std::string::npos) << r.err;
}

struct ScriptCase {
    const char* name;
    std::string script;
    int status;
    const char* message;  // a part of the error output; "" when the run is clean
};

// Every case runs even after one fails, and its name is in the failure text.
void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        ScriptResult r = RunScript(c.script);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // A failing script needs its message only somewhere in the error output, but a clean one
        // must leave that output empty.
        if (*c.message) EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        else EXPECT_EQ(r.err, "") << c.name;
    }
}

// The last script also ends in a form feed, which must not become part of the value Playing.
TEST(ScriptRunnerTest, AnyWhiteSpaceSeparatesWordsAndALineOfItIsBlank) {
    RunCases({
        {"a form feed alone", "\f\n", 0, ""},
        {"a vertical tab alone", "\v\n", 0, ""},
        {"every kind of space", " \t\f\v\r\n", 0, ""},
        {"form feeds between words", "level\f1\nexpect\vstate\fPlaying\f\n", 0, ""},
    });
}

// Both ends of a range are tried where they matter: 0 seconds is accepted and 3600.5 refused. A
// point may come first or last, as in ".5" and "2.", but signs, exponents and hexadecimal are
// refused.
TEST(ScriptRunnerTest, NumbersArePlainDecimalsInTheirRange) {
    const char* wait = "test:1: wait takes seconds, a decimal number from 0 to 3600";
    RunCases({
        {"infinite seconds", "wait inf\n", 2, wait},
        {"not a number", "wait nan\n", 2, wait},
        {"an exponent", "wait 1e9\n", 2, wait},
        {"hexadecimal", "wait 0x10\n", 2, wait},
        {"a plus sign", "wait +1\n", 2, wait},
        {"negative", "wait -1\n", 2, wait},
        {"past the hour", "wait 3600.5\n", 2, wait},
        {"a point first or last", "wait .5\nwait 2.\nwait 0\n", 0, ""},
        {"a negative seed", "seed -1\n", 2, "test:1: seed takes a whole number from 0 to 18446744073709551615"},
        {"a fractional seed", "seed 1.5\n", 2, "test:1: seed takes a whole number"},
        {"a level past the last number", "level 10000\n", 2, "test:1: level numbers start at 1 and go up to 9999"},
        {"a cell far off", "swap 100 0 left\n", 2, "test:1: swap: COL and ROW are each a whole number from 0 to 99"},
        {"a cell in an exponent", "tap 0 1e1\n", 2, "test:1: tap: COL and ROW"},
    });
}

// A control byte is shown as \x and two hex digits, and a backslash is doubled, so text that was
// typed as "\x07" cannot be taken for a real bell.
TEST(ScriptRunnerTest, ErrorsSayWhatIsMissingAndShowNoRawControlBytes) {
    RunCases({
        {"a swap before any level", "swap 0 0 left\n", 2, "test:1: swap: no level is being played"},
        {"a swap before the board is built", "scene game\nswap 0 0 left\n", 2, "test:2: swap: the board is not built yet"},
        {"a scene that does not exist", "scene credits\n", 2, "test:1: there is no scene \"credits\""},
        {"a scene named by a path", "scene ../Prefabs/Item\n", 2, "test:1: scene takes a scene name"},
        {"an escape sequence", "fly\x1b[2J\n", 2, "test:1: unknown command 'fly\\x1B[2J'"},
        {"a bell and a backslash", "level 1\nexpect state \\\a\n", 1, "test:2: expected state to be \\\\\\x07, it is Playing"},
        {"a C1 control in UTF-8", "\xc2\x9b" "31m\n", 2, "'\\xC2\\x9B31m'"},
    });
    // Letters outside ASCII are shown as they are.
    RunCases({{"an accented word", "vol\xc3\xa9\n", 2, "unknown command 'vol\xc3\xa9'"}});
    // The last byte, 0x9B, stands alone here and is not valid UTF-8, unlike the two-byte form in
    // the table.
    ScriptResult r = RunScript("fly\x1b]0;title\a\x1b[2J\x9b\n");
    EXPECT_EQ(r.err.find_first_of("\x1b\a\x9b"), std::string::npos) << r.err;
}

// Level 1's first fill leaves a solid box at (0, 4), so that cell holds no piece.
std::string Board(const std::string& row4) {
    // `row4` becomes the fifth line, since rows count from 0; callers start it with "." for the
    // box's cell.
    return "board\n0 1 2 3 0 1 2 3 0\n1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n" + row4 +
           "\n1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n0 1 2 3 0 1 2 3 0\n";
}

TEST(ScriptRunnerTest, TheBoardCommandReadsEveryTokenAndNoValue) {
    // What the first case's row must read back as. A bare "b" gets colour 555 and a bare "i"
    // colour 1000, while "2p" keeps its digit as colour 2.
    const std::string kinds = "expect board.4.1.kind 4\nexpect board.4.2.kind 4\nexpect board.4.3.kind 5\n"
                              "expect board.4.4.kind 5\nexpect board.4.5.kind 2\nexpect board.4.6.kind 1\n"
                              "expect board.4.7.kind 3\nexpect board.4.7.color 2\nexpect board.4.1.color 555\n"
                              "expect board.4.3.color 1000\n";
    // Errors give a cell as column, then row: "b1" in the second place of the fifth line is (1,
    // 4).
    RunCases({
        {"bombs and ingredients with or without a digit", "level 1\n" + Board(". b 0b i 2i 1h 1v 2p 0") + kinds, 0, ""},
        {"a value after board", "level 1\nboard extra\n", 2, "test:2: 'board' takes no value"},
        {"a digit after a kind", "level 1\n" + Board(". b1 0 1 2 3 0 1 2"), 2, "cell (1, 4): 'b1' is not a piece"},
        {"an unknown kind", "level 1\n" + Board(". 1x 0 1 2 3 0 1 2"), 2, "cell (1, 4): '1x' has an unknown kind suffix"},
        {"a value after dump", "dump all\n", 2, "test:1: 'dump' takes no value"},
        {"a value after settle", "settle 5\n", 2, "test:1: 'settle' takes no value"},
    });
}

// settle comes first so that no cascade is still raising the multiplier when it is compared with
// 1.
TEST(ScriptRunnerTest, TheDumpShowsTheScoreTheStarsAndTheBoardMultiplierWithItsWindow) {
    ScriptResult r = RunScript("level 1\nsettle\nexpect myProduct 1\nexpect stars 0\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = r.out.substr(0, r.out.find('\n'));
    // With exceptions turned off, bad JSON gives a discarded value, which fails the object check
    // below instead of throwing.
    const nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(d.is_object()) << r.out;
    // Reading a missing key from a const object is undefined, so its presence is asserted first.
    ASSERT_TRUE(d.contains("timeCombo"));
    // Three seconds while the board is still, five right after a piece is destroyed.
    EXPECT_GE(d["timeCombo"].get<double>(), 0);
    EXPECT_LE(d["timeCombo"].get<double>(), 5);
}

TEST(ScriptRunnerTest, TheDumpShowsTheGoalsOfTheLevelInPlayWithWhatRemains) {
    ScriptResult r = RunScript("level 3\nsettle\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json d = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
    ASSERT_TRUE(d.is_object()) << r.out;
    ASSERT_EQ(d["goals"].size(), 2u);
    EXPECT_EQ(d["goals"][0]["icon"], "item_red");
    EXPECT_EQ(d["goals"][1]["icon"], "item_blue");
    for (const nlohmann::json& g : d["goals"]) {
        // A goal is done once nothing remains: 10 wanted and 10 collected leave 0, which is below
        // 1.
        const int remaining = g["targetCount"].get<int>() - g["countCollected"].get<int>();
        EXPECT_EQ(g["remaining"], remaining);
        EXPECT_EQ(g["done"], remaining < 1);
    }
}

// The tolerance includes its edge: level 1 against 1.5 passes with 0.5 and fails with 0.4. A wrong
// value gives status 1, but a malformed expectation or an unknown path gives 2, so a misspelt
// field is not mistaken for a failed check.
TEST(ScriptRunnerTest, ExpectComparesNumbersWithinAToleranceAndRefusesUnknownPaths) {
    RunCases({
        {"exact", "level 1\nexpect level 1\n", 0, ""},
        {"within the tolerance", "level 1\nexpect level 1.5 0.5\n", 0, ""},
        {"outside it", "level 1\nexpect level 1.5 0.4\n", 1, "test:2: expected level to be 1.5 (within 0.4), it is 1"},
        {"a negative tolerance", "level 1\nexpect level 1 -1\n", 2, "test:2: expect: the tolerance is a decimal number from 0"},
        {"an infinite tolerance", "level 1\nexpect level 1 inf\n", 2, "test:2: expect: the tolerance is"},
        {"two tolerances", "level 1\nexpect level 1 1 1\n", 2, "test:2: expect on a number takes a VALUE and at most a TOLERANCE"},
        {"a value that is no number", "level 1\nexpect level one\n", 2, "test:2: expect: level is a number; one is not"},
        {"a field the dump lacks", "level 1\nexpect lives 3\n", 2, "test:2: expect: the dump has no value at lives"},
        {"a row past the board", "level 1\nexpect board.9.0.color 1\n", 2, "test:2: expect: the dump has no value at board.9.0.color"},
        {"a path through a number", "level 1\nexpect score.x 0\n", 2, "the dump has no value at score.x"},
        {"runs of spaces between the words", "level 1\nexpect    state   Playing\n", 0, ""},
        {"a truth value that is neither", "level 1\nexpect dragBlocked maybe\n", 2, "dragBlocked is true or false"},
    });
}

}  // namespace
