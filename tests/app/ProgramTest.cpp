/*
 * Starts the built program as a child process and judges it from outside: by its exit status, by
 * text in its output and by the files it leaves. RunProgram feeds the child its arguments and
 * standard input and hands back a Result. The fixture names a data folder that tests pass on the
 * command line or in a script, and two runs given the same folder show what one start leaves for
 * the next. Runs must follow one another, because the input file, the folder and the environment
 * belong to the whole test process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The status is the exit code, or -1 when the pipe could not be opened or the command did not exit
// normally.
struct Result {
    int status;
    std::string output;
};

// Runs the game program with a shell-free argument list given as one string of our own.
Result RunProgram(const std::string& args, const std::string& stdinText = "") {
    auto dir = std::filesystem::temp_directory_path();
    // The name depends only on the process id, so each call overwrites the same file and two calls
    // must not overlap.
    auto in = dir / ("pw-stdin-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the child opens it.
    std::ofstream(in) << stdinText;
    // popen gives this line to the shell, which splits args at spaces and does the redirections.
    // Standard error joins standard output, so callers find error messages and results in one
    // string.
    std::string cmd = std::string(PW_PROGRAM) + " " + args + " < " + in.string() + " 2>&1";
    Result r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // Output is drained to end of file before pclose waits for the child; a child with more output
    // than the pipe holds could not finish otherwise.
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove(in);
    return r;
}

struct ProgramTest : ::testing::Test {
    // This is only a path: a test that puts its own files here must create the folder first. The
    // name is the same for every test in the process, so the removal in TearDown keeps stored
    // settings from reaching the next test.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("pw-program-" + std::to_string(::getpid()));
    void TearDown() override { std::filesystem::remove_all(data); }
};

TEST_F(ProgramTest, PrintsItsVersion) {
    Result r = RunProgram("--version");
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.output.rfind("puzzlewick ", 0), 0u) << r.output;
}

TEST_F(ProgramTest, RunsALevelHeadlessForAFixedNumberOfFrames) {
    Result r = RunProgram("--headless --level 3 --frames 600 --data-dir " + data.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("level 3"), std::string::npos) << r.output;
    // The level opened is remembered: the next start without --level resumes it.
    Result again = RunProgram("--headless --frames 5 --data-dir " + data.string());
    // The second command line names no level, so the 3 has to come from the data folder both runs
    // share.
    EXPECT_NE(again.output.find("level 3"), std::string::npos) << again.output;
}

TEST_F(ProgramTest, WithoutAWindowTheBotPlaysADemoLevelToItsEnd) {
    // No frame count is given, so the run has to end by itself; RunProgram has no time limit.
    Result r = RunProgram("--headless --level 2 --seed 3 --data-dir " + data.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("stars"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("did not complete"), std::string::npos) << r.output;
}

TEST_F(ProgramTest, AScriptPlaysALevelToItsEndAndTheResultIsStored) {
    // One known match on a fixed board, then the clock runs out. The first fill put a
    // solid box in the fifth cell it filled, (0, 4), so that cell holds no piece.
    const std::string board =
        "board\n"
        "0 1 2 3 0 1 2 3 0\n1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n. 1 2 3 0 1 2 3 0\n"
        "1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n0 0 2 0 1 2 3 0 1\n";
    // The swap takes column, row and direction, with rows counted from 0 at the top. Row 8 starts
    // 0 0 2 0; moving the 2 in column 2 to the right gives 0 0 0 2, a match of three.
    Result r = RunProgram("script - ", "data-dir " + data.string() + "\nseed 7\nlevel 1\n" + board +
                                    "swap 2 8 right\nsettle\nwait 75\ndump\nexpect state Win\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"state\":\"Win\""), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data / "settings.db"));
    EXPECT_TRUE(std::filesystem::exists(data / "puzzlewick.log"));
    // Log lines may come before the dump, so the text is cut at the dump's opening before the
    // score is looked up.
    auto dumped = r.output.substr(r.output.find("{\"board\""));
    auto scoreAt = dumped.find("\"score\":");
    ASSERT_NE(scoreAt, std::string::npos);
    // The key with its quotes and colon is 8 characters long, and stoi stops at the first
    // character after the digits.
    int score = std::stoi(dumped.substr(scoreAt + 8));
    EXPECT_GT(score, 0);
    // A second process reads the best score the first one stored.
    Result second = RunProgram("script - ", "data-dir " + data.string() + "\nlevel 1\nexpect stored.score " + std::to_string(score) + "\n");
    // The comparison happens inside the second process: a failed expect would make it exit with 1.
    EXPECT_EQ(second.status, 0) << second.output;
}

TEST_F(ProgramTest, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // Status 2 marks a line that cannot be understood or carried out, status 1 an expect that does
    // not hold. Lines holding only a form feed or a vertical tab are passed over, and control
    // bytes in an unknown command are reported as visible escapes such as \x1B.
    const Case cases[] = {
        {"wait 1\nfly away\n", 2, "stdin:2: unknown command 'fly'"},
        {"level 1\nexpect state Win\n", 1, "stdin:2: expected state to be Win, it is Playing"},
        {"wait soon\n", 2, "stdin:1:"},
        {"level 0\n", 2, "stdin:1: level numbers start at 1"},
        {"level /no/such/level.txt\n", 2, "cannot read /no/such/level.txt"},
        {"\f\n\v\nwait 1\n", 0, ""},
        {"wait inf\n", 2, "stdin:1: wait takes seconds, a decimal number from 0 to 3600"},
        {"fly\x1b]0;owned\a\n", 2, "stdin:1: unknown command 'fly\\x1B]0;owned\\x07'"},
    };
    for (const Case& c : cases) {
        Result r = RunProgram("script -", c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.script << r.output;
    }
}

TEST_F(ProgramTest, ADesignersLevelFileIsPlayedWithItsGoalListBesideIt) {
    std::filesystem::create_directories(data);
    // The size 5/5 is matched by five rows of five cells. The 1 in LIMIT 1/30 makes this a time
    // level, which the script's expect confirms.
    std::ofstream(data / "try.txt") << "MODE 0\nSIZE 5/5\nLIMIT 1/30\nSTARS 100/200/300\n"
                                       "11 11 11 11 11\n11 11 11 11 11\n11 11 00 11 11\n11 11 11 11 11\n11 11 11 11 11\n";
    std::ofstream(data / "try.json") << R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";
    Result r = RunProgram("script -", "level " + (data / "try.txt").string() + "\nexpect limitType TIME\n");
    EXPECT_EQ(r.status, 0) << r.output;
    // A broken level text is refused with the line that is wrong.
    std::ofstream(data / "bad.txt") << "MODE 0\nSIZE 5\n";
    // The goal list is present and readable, so the refusal has to concern the level text, whose
    // second line gives SIZE one number instead of two.
    std::ofstream(data / "bad.json") << R"({ "targets": [] })";
    Result bad = RunProgram("script -", "level " + (data / "bad.txt").string() + "\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("line 2"), std::string::npos) << bad.output;
}

// The dump line of a script's output (the log may share the stream).
std::string DumpLine(const std::string& output) {
    const size_t at = output.find("{\"board\"");
    // Without a dump the result is empty. If the dump has no newline after it, the count becomes
    // huge and substr stops at the end of the text.
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

TEST_F(ProgramTest, AScriptTakesTheDataFolderSeedAndVerboseFromTheCommandLine) {
    Result r = RunProgram("script - --data-dir " + data.string() + " --seed 7 --verbose", "level 1\ndump\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data / "settings.db"));
    EXPECT_TRUE(std::filesystem::exists(data / "puzzlewick.log"));
    EXPECT_NE(r.output.find("[info] loading scene \"game\""), std::string::npos) << "verbose: " << r.output;
    // The seed deals the same board as the script's own seed command, and a script's seed
    // wins over the command line's.
    const std::string seeded = DumpLine(r.output);
    // Two missing dumps would compare equal, so the comparisons below mean something only once
    // this one is known to exist.
    ASSERT_FALSE(seeded.empty()) << r.output;
    EXPECT_EQ(DumpLine(RunProgram("script -", "seed 7\nlevel 1\ndump\n").output), seeded);
    EXPECT_EQ(DumpLine(RunProgram("script - --seed 8", "seed 7\nlevel 1\ndump\n").output), seeded);
    // Seed 8 alone must deal something different; otherwise the check above would also pass if the
    // option were simply ignored.
    EXPECT_NE(DumpLine(RunProgram("script - --seed 8", "level 1\ndump\n").output), seeded);
}

TEST_F(ProgramTest, TheCommandLineRefusesWhatItWouldIgnoreOrCouldNotMean) {
    // The first case needs a folder that really exists, to be refused as a script.
    std::filesystem::create_directories(data);
    struct Case {
        std::string args;
        const char* message;
    };
    // Each message is searched for as a substring, so some cases give only its beginning. The
    // upper bound for the seed, 18446744073709551615, is the largest unsigned 64-bit number.
    const Case cases[] = {
        {"script " + data.string(), "is a folder, not a script"},
        {"script", "script needs a FILE"},
        {"script --seed 3 -", "script needs a FILE (or - for standard input) before its options"},
        {"script - --level 3", "--level does not apply to script"},
        {"script - --frames 10", "--frames does not apply to script"},
        {"--runs 3 --headless", "--runs does not apply to the game"},
        {"bench --frames 10", "--frames does not apply to bench"},
        {"--headless --frames inf", "--frames takes a whole number from 0 to 100000000"},
        {"--headless --frames 1e3", "--frames takes a whole number"},
        {"--headless --seed -1", "--seed takes a whole number from 0 to 18446744073709551615"},
        {"--headless --seed 0x10", "--seed takes a whole number"},
        {"--headless --level 0", "--level takes a level number, a whole number from 1 to 9999, or a level text PATH.txt, not 0"},
        {"bench --runs 0", "--runs takes a whole number from 1 to 100000"},
        {"--headless --renderer fancy", "--renderer: unknown renderer \"fancy\" (choose auto, software"},
        {"script - --renderer software", "--renderer does not apply to script"},
        {"--headless --server ftp://127.0.0.1", "--server takes an http(s) address"},
        {"--headless --server https://127.0.0.1/?x=1", "--server takes an http(s) address"},
        {"bench --server https://127.0.0.1:8443", "--server does not apply to bench"},
        {"script - --ca-file", "--ca-file needs a value"},
    };
    for (const Case& c : cases) {
        Result r = RunProgram(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// PUZZLEWICK_RENDERER is the player's standing choice; a bad one is refused like a bad
// option, and --renderer wins over a good one. The log names what the window draws with.
TEST_F(ProgramTest, TheRendererComesFromTheOptionElseTheEnvironment) {
    // The child inherits this process's environment, so setting the variable here is enough to
    // hand it to the program.
    setenv("PUZZLEWICK_RENDERER", "fancy", 1);
    Result bad = RunProgram("--headless --frames 1");
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("PUZZLEWICK_RENDERER: unknown renderer \"fancy\""), std::string::npos) << bad.output;
    if (!std::getenv("DISPLAY")) {
        // The skip leaves the test at once, so the variable is cleared first; later runs in this
        // process would inherit the bad value and be refused.
        unsetenv("PUZZLEWICK_RENDERER");
        GTEST_SKIP() << "no X display";
    }
    struct Case {
        const char* env;
        const char* args;
        const char* logged;
    };
    // The first case leaves the choice to the variable alone. In the second the two disagree, and
    // the logged software renderer shows that the option won.
    const Case cases[] = {
        {"software", "", "drawing with the software renderer (as asked)"},
        {"opengl", "--renderer software", "drawing with the software renderer (as asked)"},
    };
    for (const Case& c : cases) {
        setenv("PUZZLEWICK_RENDERER", c.env, 1);
        // Both cases expect the same log text, so the folder is emptied first; a line left by the
        // first run cannot satisfy the second.
        std::filesystem::remove_all(data);
        // There is no --headless here: a window has to open for the log to name what draws it.
        Result r = RunProgram(std::string("--level 1 --frames 2 --data-dir ") + data.string() + " " + c.args);
        EXPECT_EQ(r.status, 0) << c.env << " " << c.args << "\n" << r.output;
        std::ifstream log(data / "puzzlewick.log");
        const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.env << " " << c.args << "\n" << text;
    }
    unsetenv("PUZZLEWICK_RENDERER");
}

}  // namespace
