// puzzlewick report through the real program, on short designer levels whose outcome is
// known, and the errors a designer gets for a mistyped command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using pw::test::ReadWhole;
using pw::test::RunProgram;

// Three moves on a small board; the thresholds decide the outcome.
std::string LevelText(const std::string& stars) {
    // The stars argument lands in the STARS line unchanged, so it must already hold three
    // thresholds joined by slashes, as in 1/2/3. The five rows of five cells have to agree with
    // SIZE 5/5; change one and the other must follow.
    return "MODE 0\nSIZE 5/5\nLIMIT 0/3\nCOLOR LIMIT 4\nSTARS " + stars +
           "\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
           "11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n11 11 11 11 11\n";
}

// Each test works in a temporary folder whose name carries the process id, so test processes
// running at the same time do not share files. Tests inside one process reuse the name, which
// works because they run in turn and TearDown empties the place between them.
struct ReportTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("pw-report-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the level and its goals under one stem, for example anymove.txt and anymove.json, and
    // returns the path of the .txt only. Both streams are temporaries that close at the end of
    // their statement, so the files are complete before the path reaches another process.
    std::string Level(const std::string& name, const std::string& stars, int goal) {
        std::ofstream(dir / (name + ".txt")) << LevelText(stars);
        std::ofstream(dir / (name + ".json"))
            << R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": )" << goal << " } ] }";
        return (dir / (name + ".txt")).string();
    }

    // Counts only text that ends in a newline: "a\nb" gives just "a", and an empty line stays as
    // an empty string. The size checks below therefore count newlines, and output whose last line
    // is not terminated comes out one short.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(text.substr(from, end - from));
        return lines;
    }
};

// One level and the figures that each of its runs must reach. completion is a fraction from 0 to
// 1, and starsOfEveryRun is used as an index into the report's stars array.
struct Outcome {
    const char* name;
    const char* stars;
    int goal;
    double completion;
    int starsOfEveryRun;
};

TEST_F(ReportTest, FiguresOfLevelsWhoseOutcomeIsKnown) {
    // Any match scores more than 3 points; nobody scores a million in three moves.
    const Outcome outcomes[] = {{"anymove", "1/2/3", 1, 1.0, 3}, {"unreachable", "1000000/2000000/3000000", 1000000, 0.0, 0}};
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        const fs::path out = dir / (std::string(o.name) + "-out");
        // Two bots with four runs each make the 8 runs that the progress line, the rows and the
        // CSV are checked against below. Changing --runs or --bot means changing those numbers
        // too.
        const pw::test::ProgramRun run = RunProgram({"report", "--level", Level(o.name, o.stars, o.goal), "--runs", "4",
                                                     "--jobs", "2", "--think", "0", "--bot", "greedy,random", "--out",
                                                     out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The progress text is expected on stderr, which leaves stdout to the table counted at the
        // end of the loop.
        EXPECT_NE(run.err.find("report: 8 of 8 runs, 2 workers"), std::string::npos) << run.err;

        // The last argument turns exceptions off, so malformed text yields a discarded value. The
        // assertion after it stops the test before that value is indexed.
        const nlohmann::json report = nlohmann::json::parse(ReadWhole(out / "report.json"), nullptr, false);
        ASSERT_FALSE(report.is_discarded());
        ASSERT_EQ(report["levels"].size(), 2u);
        for (const auto& row : report["levels"]) {
            EXPECT_EQ(row["runs"], 4);
            EXPECT_DOUBLE_EQ(row["completion"].get<double>(), o.completion) << row["bot"];
            // stars counts runs by the number of stars earned. For anymove stars[3] must be 4, and
            // for unreachable stars[0] must be 4, so no run may fall into another slot.
            EXPECT_EQ(row["stars"][o.starsOfEveryRun], 4) << row["bot"];
            EXPECT_EQ(row["unfinished"], 0);
        }
        // The rows follow the order of the names given to --bot, not the order in which the
        // workers finish.
        EXPECT_EQ(report["levels"][0]["bot"], "greedy");
        EXPECT_EQ(report["levels"][1]["bot"], "random");

        const std::vector<std::string> csv = Lines(ReadWhole(out / "runs.csv"));
        // One heading plus 2 bots times 4 runs.
        ASSERT_EQ(csv.size(), 1u + 8u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and further columns may follow.
        EXPECT_EQ(csv[0].rfind("level,bot,run,seed,score,stars", 0), 0u);
        for (size_t i = 1; i < csv.size(); ++i) EXPECT_NE(csv[i].find(std::string(o.name) + ".txt,"), std::string::npos) << csv[i];

        const std::string png = ReadWhole(out / "report.png");
        ASSERT_GT(png.size(), 8u);
        // A PNG file starts with one non-letter byte, so the letters sit at positions 1 to 3. The
        // size check before it rules out an empty or cut-off file.
        EXPECT_EQ(png.substr(1, 3), "PNG");

        // The table on stdout: a heading and one line per bot.
        EXPECT_EQ(Lines(run.out).size(), 3u) << run.out;
    }
}

TEST_F(ReportTest, TheSameSeedGivesTheSameRunsWhateverTheWorkers) {
    const std::string level = Level("seeded", "1/2/3", 1);
    // Runs the same level and seed with the given worker count and returns the CSV text to
    // compare. The folder name includes the count, so the second run does not overwrite the first.
    // The exit code is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    auto runsWith = [&](const char* jobs) {
        const fs::path out = dir / (std::string("jobs") + jobs);
        const pw::test::ProgramRun run = RunProgram(
            {"report", "--level", level, "--runs", "3", "--jobs", jobs, "--think", "0", "--seed", "9", "--out", out.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string scores;
        // The text after the last comma is cut from every line, heading included, so the final
        // column may differ between the two runs without failing the test.
        for (const std::string& line : Lines(ReadWhole(out / "runs.csv"))) scores += line.substr(0, line.rfind(',')) + "\n";
        return scores;
    };
    EXPECT_EQ(runsWith("1"), runsWith("3"));
}

TEST_F(ReportTest, ARangeOfShippedLevelsGivesARowForEachLevel) {
    const fs::path out = dir / "range";
    const pw::test::ProgramRun run =
        RunProgram({"report", "--level", "1-2", "--runs", "2", "--jobs", "2", "--think", "0", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> table = Lines(run.out);
    // A heading and one line for each of the two levels, since only one bot plays.
    ASSERT_EQ(table.size(), 3u) << run.out;
    // The space after the number matters: without it a line for level 10 would also pass as level
    // 1.
    EXPECT_EQ(table[1].rfind("1 ", 0), 0u) << run.out;
    EXPECT_EQ(table[2].rfind("2 ", 0), 0u) << run.out;
    const nlohmann::json report = nlohmann::json::parse(ReadWhole(out / "report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    ASSERT_EQ(report["levels"].size(), 2u);
    EXPECT_EQ(report["levels"][0]["level"], "1");
    EXPECT_EQ(report["levels"][1]["level"], "2");
    for (const auto& row : report["levels"]) {
        // The command names no bot, so this also pins greedy as the default.
        EXPECT_EQ(row["bot"], "greedy");
        // Every level plays against the clock, which starts near a minute.
        EXPECT_GT(row["limit"]["clockSeconds"].get<int>(), 50);
        EXPECT_GT(row["meanClockSeconds"].get<double>(), 0);
    }
    // One heading plus 2 levels times 2 runs.
    EXPECT_EQ(Lines(ReadWhole(out / "runs.csv")).size(), 1u + 4u);
    EXPECT_GT(fs::file_size(out / "report.png"), 1000u);
}

struct BadCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(ReportTest, AMistakeIsNamedAndNothingIsPlayed) {
    const fs::path out = dir / "never";
    // Where the mistake lies in another option, the level is 1, which the range test above plays
    // successfully, so the level cannot be the cause of the refusal. Each message is a fragment
    // searched for in stderr, not the whole text.
    const BadCase cases[] = {
        {{"report"}, "report needs --level"},
        {{"report", "--level", "0"}, "--level takes a level number"},
        {{"report", "--level", "5-3"}, "A <= B"},
        {{"report", "--level", "9999"}, "there is no level 9999"},
        {{"report", "--level", "1-9999"}, "there is no level"},
        {{"report", "--level", (dir / "missing.txt").string()}, "missing.txt"},
        {{"report", "--level", "1", "--bot", "smart"}, "no bot named smart; the bots are first, random, greedy"},
        {{"report", "--level", "1", "--bot", "greedy,"}, "an empty name"},
        {{"report", "--level", "1", "--bot", "greedy,random,greedy"}, "greedy is named twice"},
        {{"report", "--level", "1", "--jobs", "0"}, "--jobs takes a whole number from 1 to 256"},
        {{"report", "--level", "1", "--think", "-1"}, "--think takes a decimal number from 0 to 60"},
        {{"report", "--level", "1", "--runs", "0"}, "--runs takes"},
        {{"report", "--level", "1", "--frames", "10"}, "--frames does not apply to report"},
        {{"bench", "--jobs", "2"}, "--jobs does not apply to bench"},
        {{"report", "--level", "1", "--out", (dir / "file.txt" / "sub").string()}, "cannot make the folder"},
    };
    // This must exist as a plain file before the loop: the last case asks for a folder beneath it,
    // which the file system has to refuse.
    std::ofstream(dir / "file.txt") << "a file, not a folder";
    for (const BadCase& c : cases) {
        std::vector<std::string> args = c.args;
        const pw::test::ProgramRun run = RunProgram(args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(run.exitCode, 2) << shown << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << run.err;
        // The progress line of a played report contains "runs," as in "8 of 8 runs, 2 workers", so
        // finding it here would mean that play had started. None of the expected messages contains
        // that text.
        EXPECT_EQ(run.err.find("runs,"), std::string::npos) << shown << "played: " << run.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
