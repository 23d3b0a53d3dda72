#pragma once
// Plays the report's runs in worker processes: the program forks J copies of itself before
// any game exists, each plays its share of the runs headless and sends every record back over
// a pipe as one line, and the parent gathers them, showing a progress line on stderr.

#include <cstdint>
#include <string>
#include <vector>

#include "app/bots/BotPlay.h"

struct CommandLine;

struct ReportLevel {
    int number = 0;        // the level played (999 for a designer's file)
    std::string file;      // the designer's level text, or empty
    std::string name;      // how the report names it
};

struct ReportTask {
    size_t level = 0, bot = 0;
    int run = 0;
    uint64_t seed = 0;
};

// Plays every task; `records[i]` is task i's. False with the reason when a worker failed
// (a crash, a level that did not load in it).
bool PlayTasks(const CommandLine& cl, const std::vector<ReportLevel>& levels, const std::vector<std::string>& bots,
               const std::vector<ReportTask>& tasks, int jobs, std::vector<RunRecord>& records, std::string& why);

// One record as the line a worker sends, and back; false for a line that is not one.
std::string RecordLine(size_t task, const RunRecord& r);
bool ParseRecordLine(const std::string& line, size_t& task, RunRecord& r);
