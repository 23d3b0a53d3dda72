// Whole scripts on the real game, as a level designer or a test would write them. The
// script is handed to the runner one command at a time (a `board` command with the rows
// that follow it), which lets this harness keep each input to a fixed amount of game time:
// a `wait` longer than what is left is shortened, and once the time is spent the script
// ends. The settings stay in memory (`data-dir` is dropped), and a `level` file must be a
// small regular file, so an input cannot write files or read a device.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "FuzzSupport.h"
#include "app/ScriptRunner.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

constexpr double kGameSecondsPerInput = 60;
constexpr size_t kMaxCommands = 200;
constexpr std::uintmax_t kMaxLevelFileBytes = 1 << 20;

// The C locale's white space, as the runner splits words.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSpace(line[at])) ++at;
        size_t end = at;
        while (end < line.size() && !IsSpace(line[end])) ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool SmallRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const auto bytes = std::filesystem::file_size(path, error);
    return !error && bytes <= kMaxLevelFileBytes;
}

bool AllDigits(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// The line as this harness lets it run: unchanged, shortened (a long wait) or dropped (empty).
std::string Admit(const std::string& line, double secondsLeft) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return line;
    if (w[0] == "data-dir") return {};
    if (w[0] == "level" && w.size() == 2 && !AllDigits(w[1])) {
        std::filesystem::path goals(w[1]);
        goals.replace_extension(".json");
        std::error_code error;
        const bool goalsFit = !std::filesystem::exists(goals, error) || SmallRegularFile(goals);
        return SmallRegularFile(w[1]) && goalsFit ? line : std::string();
    }
    if (w[0] == "wait" && w.size() == 2) {
        // Read as leniently as any number reader could: whatever it would take as more time
        // than is left becomes exactly what is left.
        char* end = nullptr;
        const double asked = std::strtod(w[1].c_str(), &end);
        if (end == w[1].c_str() || std::isnan(asked) || asked <= secondsLeft) return line;
        char shortened[64];
        std::snprintf(shortened, sizeof shortened, "wait %.3f", secondsLeft);
        return shortened;
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
    std::ostringstream out, err;
    ScriptRunner runner(out, err);
    size_t commands = 0;
    double spent = 0;
    for (size_t i = 0; i < lines.size() && commands < kMaxCommands; ++commands) {
        GameApp* app = runner.app();
        const double before = app ? app->engine().clock().unscaledTime : 0;
        const double left = kGameSecondsPerInput - spent;
        if (left <= 0) break;

        std::string chunk = Admit(lines[i], left);
        const std::vector<std::string> w = Words(lines[i]);
        ++i;
        if (!w.empty() && w[0] == "board" && LevelManager::THIS) {
            for (int row = 0; row < LevelManager::THIS->maxRows && i < lines.size(); ++row, ++i)
                chunk += "\n" + lines[i];
        }
        std::istringstream script(chunk);
        const int status = runner.Run(script, "fuzz");
        if (runner.app()) spent += runner.app()->engine().clock().unscaledTime - before;
        if (status != 0) break;
    }
    return 0;
}
