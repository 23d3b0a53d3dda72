/*
 * Builds each file's text whole in memory and hands it to one shared writer, so the JSON and the
 * CSV fail alike: false, with the reason in `why`. The JSON puts one object per summary row beside
 * the settings of the report. The CSV gives one line per run, in the order of the vector.
 */
#include "app/report/ReportFiles.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& why) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may reach the file only at close, so the test comes after it. A failed open or
    // write leaves the stream failed as well, and one test covers all three.
    out.close();
    if (!out) {
        why = "cannot write " + file.string();
        return false;
    }
    return true;
}

// 0 when there are no runs, since 0/0 would be NaN, which JSON cannot hold; 3 of 4 gives 0.75.
double Share(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0; }

// A level name or a designer's path may hold a comma or a quote.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote is doubled inside the quotes: a"b becomes "a""b".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

bool WriteReportJson(const std::filesystem::path& file, const ReportSettings& settings,
                     const std::vector<LevelSummary>& rows, std::string& why) {
    nlohmann::json levels = nlohmann::json::array();
    for (const LevelSummary& s : rows) {
        levels.push_back({
            {"level", s.level},
            {"bot", s.bot},
            {"runs", s.runs},
            {"completed", s.completed},
            {"completion", Share(s.completed, s.runs)},
            {"stars", s.starRuns},
            {"thresholds", s.thresholds},
            {"score", {{"p10", s.score10}, {"p50", s.score50}, {"p90", s.score90}}},
            {"limit", {{"kind", s.timeLimit ? "seconds" : "moves"}, {"clockSeconds", s.limit}}},
            {"meanMoves", s.meanMoves},
            {"meanClockSeconds", s.meanClock},
            {"meanSeconds", s.meanSeconds},
            {"goalsReached", s.goalsReached},
            {"meanReshuffles", s.meanReshuffles},
            {"unfinished", s.unfinished},
            {"slowest", {{"seed", s.slowestSeed}, {"cpuSeconds", s.slowestCpu}}},
        });
    }
    // The library's default object keeps its keys sorted, so the file's order is not the one
    // written here.
    const nlohmann::json report{{"bots", settings.bots},
                                {"think", settings.think},
                                {"seed", settings.seed},
                                {"runs", settings.runs},
                                {"levels", levels}};
    return WriteText(file, report.dump(2) + "\n", why);
}

bool WriteRunsCsv(const std::filesystem::path& file, const std::vector<NamedRun>& runs, std::string& why) {
    std::string text = "level,bot,run,seed,score,stars,moves,clock_seconds,game_seconds,goals_reached,reshuffles,finished,cpu_ms\n";
    for (const NamedRun& n : runs) {
        const RunRecord& r = n.record;
        char line[256];
        // Starts with the comma after the bot's name: the names may be of any length and stay out
        // of the fixed buffer. Runs count from 0 in memory and from 1 in the file.
        std::snprintf(line, sizeof line, ",%d,%llu,%d,%d,%d,%.2f,%.2f,%d,%d,%d,%.1f\n", n.run + 1,
                      static_cast<unsigned long long>(r.seed), r.score, r.stars, r.moves, r.clockUsed, r.gameSeconds,
                      r.goalsReached ? 1 : 0, r.reshuffles, r.finished ? 1 : 0, r.cpuSeconds * 1000);
        text += CsvField(n.level) + "," + CsvField(n.bot) + line;
    }
    return WriteText(file, text, why);
}
