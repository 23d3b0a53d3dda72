// puzzlewick report: many headless plays of each level by each bot asked for, gathered into
// a table, and with --out into report.json, runs.csv and report.png.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/TextParsing.h"
#include "app/report/ReportChart.h"
#include "app/report/ReportFiles.h"
#include "app/report/ReportTable.h"
#include "app/report/ReportWorkers.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

// Cuts at each comma and keeps empty parts, so "a,,b" gives three names and an empty string gives
// one empty name. The result therefore has at least one entry.
std::vector<std::string> SplitBots(const std::string& list) {
    std::vector<std::string> bots;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        bots.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return bots;
        from = comma + 1;
    }
}

// The levels --level names, each checked before any run starts: a number must be a
// shipped level, and a designer's file must load, so a typo costs no minutes of play.
bool ReportLevels(const CommandLine& cl, std::vector<ReportLevel>& levels, std::string& why) {
    const std::string& arg = cl.benchLevel;
    int a = 0, b = 0;
    // Text that is neither a number nor two numbers around its first dash is taken as a file path.
    // A leading dash does not make a range.
    const size_t dash = arg.find('-');
    if (ParseNumber(arg, a)) {
        // A single number is a range of one: 12 gives a = b = 12, and the loop at the end serves
        // both forms.
        b = a;
    } else if (dash != std::string::npos && dash > 0 && ParseNumber(arg.substr(0, dash), a) &&
               ParseNumber(arg.substr(dash + 1), b)) {
    } else {
        // This game must outlive the checks below, which read its level manager through the static
        // pointer.
        GameApp app(cl.game);
        ReportLevel level{0, arg, arg};
        if (!app.UseLevelFile(arg, level.number, why)) return false;
        app.StartLevel(level.number);
        // The level loads a frame or more after its scene does, so "not loaded yet" is not
        // "failed": only a level that never reaches play is refused.
        const bool playing = app.engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
        const LevelManager* lm = LevelManager::THIS;
        if (!playing || !lm || !lm->levelLoaded) {
            why = "the level file did not load: " + (lm ? DescribeFailure(lm->lastLoad()) : std::string("no level scene"));
            return false;
        }
        levels.push_back(level);
        return true;
    }
    GameApp app(cl.game);
    for (int n = a; n <= b; ++n) {
        // Shipped levels are only looked up, not started as a designer's file is. The first
        // missing number ends the check.
        if (!app.engine().resources().Text("Levels/" + std::to_string(n))) {
            why = "there is no level " + std::to_string(n);
            return false;
        }
        levels.push_back({n, "", std::to_string(n)});
    }
    return true;
}

}  // namespace

// Returns 2 when the levels or the output folder are refused before play, and 1 when the runs or
// the writing of files fail.
int RunReport(const CommandLine& cl) {
    std::vector<ReportLevel> levels;
    std::string why;
    if (!ReportLevels(cl, levels, why)) {
        std::cerr << "puzzlewick report: " << EscapeForTerminal(why) << "\n";
        return 2;
    }
    const std::filesystem::path out = cl.outDir;
    // Made before any run, so an unusable path is reported at once and not after all the play.
    if (!out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        // The test is whether the folder exists now, so one that was there already passes too.
        if (!std::filesystem::is_directory(out, ec)) {
            std::cerr << "puzzlewick report: cannot make the folder " << EscapeForTerminal(out.string()) << "\n";
            return 2;
        }
    }

    ReportSettings settings{SplitBots(cl.bot), cl.think, cl.game.engine.seed, cl.benchRuns};
    // The seed depends on the run number alone. With a base of 100 and three runs, every bot meets
    // seeds 100, 101 and 102 on every level, which keeps the bots comparable.
    std::vector<ReportTask> tasks;
    for (size_t l = 0; l < levels.size(); ++l)
        for (size_t b = 0; b < settings.bots.size(); ++b)
            for (int run = 0; run < cl.benchRuns; ++run)
                tasks.push_back({l, b, run, cl.game.engine.seed + static_cast<uint64_t>(run)});
    // The standard library may report 0 threads when it cannot tell, hence the floor of one job.
    const int jobs = cl.jobs > 0 ? cl.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::vector<RunRecord> records;
    if (!PlayTasks(cl, levels, settings.bots, tasks, jobs, records, why)) {
        std::cerr << "puzzlewick report: " << EscapeForTerminal(why) << "\n";
        return 1;
    }

    // One row per level and bot, bots in the order of the settings; the single-level chart colours
    // its bars by row position and relies on that order. The lookup pairs records[i] with
    // tasks[i], so the two lists must stay parallel.
    std::vector<LevelSummary> rows;
    std::vector<NamedRun> named;
    for (size_t l = 0; l < levels.size(); ++l)
        for (size_t b = 0; b < settings.bots.size(); ++b) {
            std::vector<RunRecord> runs;
            for (size_t i = 0; i < tasks.size(); ++i)
                if (tasks[i].level == l && tasks[i].bot == b) {
                    runs.push_back(records[i]);
                    named.push_back({levels[l].name, settings.bots[b], tasks[i].run, records[i]});
                }
            rows.push_back(Summarise(levels[l].name, settings.bots[b], runs));
        }
    // Printed and flushed before any file is written, so the table survives a failure below.
    std::cout << FormatTable(rows);
    std::cout.flush();

    if (!out.empty()) {
        const Canvas chart = DrawReportChart(settings, rows, named);
        // The chain stops at the first file that fails; those written before it remain.
        if (!WriteReportJson(out / "report.json", settings, rows, why) || !WriteRunsCsv(out / "runs.csv", named, why) ||
            !chart.WritePng(out / "report.png", why)) {
            std::cerr << "puzzlewick report: " << EscapeForTerminal(why) << "\n";
            return 1;
        }
    }
    return 0;
}
