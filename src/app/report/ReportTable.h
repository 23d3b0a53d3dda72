#pragma once
// The difficulty report's figures: what many runs of one level by one bot come to, and the
// table the report prints, one row per level and bot.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bots/BotPlay.h"

struct LevelSummary {
    std::string level;  // the level number, or the designer's file
    std::string bot;
    int runs = 0;
    int completed = 0;              // runs that closed with one star or more
    std::array<int, 4> starRuns{};  // runs that closed with 0, 1, 2 and 3 stars
    std::array<int, 3> thresholds{};
    int score10 = 0, score50 = 0, score90 = 0;
    double meanMoves = 0, meanSeconds = 0, meanClock = 0, meanReshuffles = 0;
    int limit = 0;           // the level clock's seconds when play starts
    bool timeLimit = false;  // the level text gives seconds rather than moves
    int goalsReached = 0;  // runs that reached every goal of the level
    int unfinished = 0;    // runs still playing when their game time ran out
    uint64_t slowestSeed = 0;
    double slowestCpu = 0;
};

// The value at or below which p percent of the values lie (nearest rank: the
// ceil(p/100 * n)-th smallest), so it is always the score of an actual run; 0 for none.
int Percentile(std::vector<int> values, int p);

LevelSummary Summarise(const std::string& level, const std::string& bot, const std::vector<RunRecord>& runs);

// The table, with a heading line; columns line up for any number of rows.
std::string FormatTable(const std::vector<LevelSummary>& rows);
