/*
 * Boils the runs of one level and bot down to one summary, then lays summaries out as aligned
 * text. Summarise goes over the runs once, adding up counts and sums, and turns them into means
 * and percentiles at the end. FormatTable makes every cell a string first, because a column's
 * width is known only once its longest cell is.
 */
#include "app/report/ReportTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Takes its own copy, so sorting leaves the caller's order alone.
int Percentile(std::vector<int> values, int p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and p = 50 the rank is 2, giving 20; p = 90 gives 3.6, rounded up to 4,
    // so 40.
    const double rank = std::ceil(static_cast<double>(p) / 100.0 * static_cast<double>(values.size()));
    // The lower bound keeps the subtraction from wrapping round at p = 0; the upper one keeps a p
    // above 100 on the last value.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

LevelSummary Summarise(const std::string& level, const std::string& bot, const std::vector<RunRecord>& runs) {
    LevelSummary s;
    s.level = level;
    s.bot = bot;
    s.runs = static_cast<int>(runs.size());
    std::vector<int> scores;
    double moves = 0, seconds = 0, clock = 0, reshuffles = 0;
    for (const RunRecord& r : runs) {
        scores.push_back(r.score);
        // The clamp keeps the index inside the four counters whatever the record holds.
        s.starRuns[static_cast<size_t>(std::clamp(r.stars, 0, 3))] += 1;
        if (r.stars >= 1) ++s.completed;
        if (r.goalsReached) ++s.goalsReached;
        if (!r.finished) ++s.unfinished;
        moves += r.moves;
        seconds += r.gameSeconds;
        clock += r.clockUsed;
        reshuffles += r.reshuffles;
        // The test for 0 lets the first run in even if its time is 0, so the seed belongs to a
        // real run. Among equal times above 0 the earlier run stays.
        if (r.cpuSeconds > s.slowestCpu || s.slowestCpu == 0) {
            s.slowestCpu = r.cpuSeconds;
            s.slowestSeed = r.seed;
        }
        // These belong to the level, not the run: the last run's values stand, so all runs must be
        // of one level.
        s.thresholds = {r.star1, r.star2, r.star3};
        s.limit = r.limit;
        s.timeLimit = r.timeLimit;
    }
    // Without runs the means stay 0 instead of becoming 0/0.
    if (!runs.empty()) {
        const double n = static_cast<double>(runs.size());
        s.meanMoves = moves / n;
        s.meanSeconds = seconds / n;
        s.meanClock = clock / n;
        s.meanReshuffles = reshuffles / n;
    }
    s.score10 = Percentile(scores, 10);
    s.score50 = Percentile(scores, 50);
    s.score90 = Percentile(scores, 90);
    return s;
}

namespace {

// The values go through C varargs, so a std::string cannot be passed; text over 255 characters is
// cut.
std::string Format(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Each share rounds by itself: three groups of 1 in 3 show 33% each, 99% in all.
std::string Share(int part, int whole) { return whole > 0 ? Format("%.0f%%", 100.0 * part / whole) : "-"; }

}  // namespace

std::string FormatTable(const std::vector<LevelSummary>& rows) {
    const std::vector<std::string> heading{"level", "bot", "runs", ">=1 star", "0/1/2/3 stars", "score p10/p50/p90",
                                           "thresholds", "moves", "clock s", "game s", "goals", "reshuffles", "slowest seed"};
    std::vector<std::vector<std::string>> cells{heading};
    for (const LevelSummary& s : rows) {
        std::string stars;
        for (int k = 0; k < 4; ++k) stars += (k ? "/" : "") + Share(s.starRuns[static_cast<size_t>(k)], s.runs);
        cells.push_back({s.level, s.bot, std::to_string(s.runs), Share(s.completed, s.runs), stars,
                         Format("%d/%d/%d", s.score10, s.score50, s.score90),
                         Format("%d/%d/%d", s.thresholds[0], s.thresholds[1], s.thresholds[2]),
                         Format("%.1f", s.meanMoves), Format("%.1f of %d", s.meanClock, s.limit),
                         Format("%.1f", s.meanSeconds),
                         Share(s.goalsReached, s.runs),
                         Format("%.2f", s.meanReshuffles),
                         Format("%llu (%.0f ms)", static_cast<unsigned long long>(s.slowestSeed), s.slowestCpu * 1000)});
    }
    // The heading is the first row of the cells, so it counts towards the widths; no row may have
    // more cells than it.
    std::vector<size_t> width(heading.size(), 0);
    for (const auto& row : cells)
        for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const auto& row : cells) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // A cell "12" in a column 5 wide gets 5 - 2 + 2 = 5 spaces. The last column gets none.
            if (c + 1 < row.size()) line += std::string(width[c] - row[c].size() + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}
