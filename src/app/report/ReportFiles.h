#pragma once
// What `report --out DIR` writes: report.json (the table's figures), runs.csv (one line per
// run) and report.png (the chart).

#include <filesystem>
#include <string>
#include <vector>

#include "app/report/ReportTable.h"

struct ReportSettings {
    std::vector<std::string> bots;
    double think = 0;
    uint64_t seed = 0;
    int runs = 0;
};

// One run with what names it in the files.
struct NamedRun {
    std::string level, bot;
    int run = 0;
    RunRecord record;
};

bool WriteReportJson(const std::filesystem::path& file, const ReportSettings& settings,
                     const std::vector<LevelSummary>& rows, std::string& why);
bool WriteRunsCsv(const std::filesystem::path& file, const std::vector<NamedRun>& runs, std::string& why);
