// The report's arithmetic on runs whose outcome is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report/ReportTable.h"

namespace {

// The stars are taken as given and not worked out from the score, so each test must pass a pair
// that fits the thresholds 100, 200 and 300. The small default cpu lets a test make one run the
// slowest by raising its value alone.
RunRecord Played(int score, int stars, uint64_t seed = 0, double cpu = 0.01) {
    RunRecord r;
    r.score = score;
    r.stars = stars;
    r.seed = seed;
    r.cpuSeconds = cpu;
    r.finished = true;
    r.star1 = 100;
    r.star2 = 200;
    r.star3 = 300;
    r.limit = 20;
    return r;
}

struct PercentileCase {
    std::vector<int> values;
    int p, expected;
};

TEST(PercentileTest, NearestRankOfTheSortedValues) {
    const std::vector<int> oneToTen{7, 3, 10, 1, 9, 2, 8, 4, 6, 5};
    // The rank is p percent of the count, rounded up and at least 1. For {5, 1}, p50 is rank 1 and
    // gives 1, while p90 is 1.8, so rank 2 gives 5. No values at all give 0.
    const PercentileCase cases[] = {
        {oneToTen, 10, 1}, {oneToTen, 50, 5}, {oneToTen, 90, 9}, {oneToTen, 100, 10}, {oneToTen, 0, 1},
        {{42}, 10, 42},    {{42}, 90, 42},    {{5, 1}, 50, 1},   {{5, 1}, 90, 5},    {{}, 50, 0},
        // Eleven values: the 10th percentile is the 2nd smallest (ceil 1.1).
        {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10, 10},
    };
    for (const PercentileCase& c : cases) EXPECT_EQ(Percentile(c.values, c.p), c.expected) << "p" << c.p << " of " << c.values.size();
}

TEST(SummariseTest, CountsStarsCompletionGoalsAndTheSlowestRun) {
    std::vector<RunRecord> runs{Played(50, 0, 1), Played(150, 1, 2), Played(250, 2, 3, 0.5), Played(350, 3, 4), Played(360, 3, 5)};
    runs[3].goalsReached = runs[4].goalsReached = true;
    runs[0].moves = 20;
    runs[1].moves = 10;
    runs[0].reshuffles = 3;
    runs[0].gameSeconds = 100;
    runs[1].clockUsed = 45;
    const LevelSummary s = Summarise("7", "greedy", runs);
    EXPECT_EQ(s.runs, 5);
    // Completed means at least one star, whether or not the goals were reached: four runs have a
    // star but only two have goalsReached.
    EXPECT_EQ(s.completed, 4);
    // Indexed by the number of stars, so the last entry counts the two runs with three.
    EXPECT_EQ(s.starRuns, (std::array<int, 4>{1, 1, 1, 2}));
    EXPECT_EQ(s.goalsReached, 2);
    EXPECT_EQ(s.score10, 50);
    EXPECT_EQ(s.score50, 250);
    EXPECT_EQ(s.score90, 360);
    // The means divide by all five runs, including those that left the field unset: 20 + 10 moves
    // over 5 is 6, and 45 seconds of clock over 5 is 9.
    EXPECT_DOUBLE_EQ(s.meanMoves, 6);
    EXPECT_DOUBLE_EQ(s.meanReshuffles, 0.6);
    EXPECT_DOUBLE_EQ(s.meanSeconds, 20);
    EXPECT_DOUBLE_EQ(s.meanClock, 9);
    EXPECT_EQ(s.slowestSeed, 3u);
    EXPECT_EQ(s.thresholds, (std::array<int, 3>{100, 200, 300}));
}

TEST(SummariseTest, ALevelNoRunCompletes) {
    const LevelSummary s = Summarise("1", "random", {Played(10, 0), Played(20, 0), Played(30, 0)});
    EXPECT_EQ(s.completed, 0);
    EXPECT_EQ(s.starRuns, (std::array<int, 4>{3, 0, 0, 0}));
    const std::string table = FormatTable({s});
    EXPECT_NE(table.find("0%"), std::string::npos) << table;
}

TEST(FormatTableTest, OneLinePerLevelAndBotUnderAHeading) {
    const LevelSummary a = Summarise("1", "greedy", {Played(150, 1)});
    const LevelSummary b = Summarise("2", "greedy", {Played(50, 0), Played(350, 3)});
    const std::string table = FormatTable({a, b});
    std::vector<std::string> lines;
    // Collects only lines that end in a newline, so the count of three also requires one after the
    // last row.
    for (size_t from = 0, end; (end = table.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(table.substr(from, end - from));
    ASSERT_EQ(lines.size(), 3u) << table;
    EXPECT_EQ(lines[0].rfind("level", 0), 0u);
    // The space after the number keeps a level such as 10 from passing as level 1.
    EXPECT_EQ(lines[1].rfind("1 ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("2 ", 0), 0u);
    // The columns line up: the bot column starts at the same place on every line.
    EXPECT_EQ(lines[1].find("greedy"), lines[0].find("bot"));
    // One of the two runs has a star, which makes half of them completed.
    EXPECT_NE(lines[2].find("50%"), std::string::npos) << table;
    // The 10th, 50th and 90th percentiles of 50 and 350: ranks 1, 1 and 2.
    EXPECT_NE(lines[2].find("50/50/350"), std::string::npos) << table;
    // Every level, moves or seconds by its text, plays against the clock.
    EXPECT_NE(lines[2].find("0.0 of 20"), std::string::npos) << table;
}

}  // namespace
