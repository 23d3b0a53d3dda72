/*
 * Turns a raw fuzz input into text and lines, brings a headless game into play, and aborts the
 * process when a required condition fails. The descriptor for the abort message is duplicated
 * during static initialisation, so it is ready before the first input runs.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>

#include "core/GameState.h"
#include "level/LevelManager.h"

namespace fuzz {

namespace {
// Taken before libFuzzer starts, and so before -close_fd_mask silences the game's own log.
const int kReportFd = dup(STDERR_FILENO);
}  // namespace

void Require(bool holds, const char* what) {
    if (holds) return;
    const int fd = kReportFd >= 0 ? kReportFd : STDERR_FILENO;
    const std::string line = std::string("fuzz: ") + what + "\n";
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    std::abort();
}

std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(from, end - from));
        // Steps past the newline, so "a\n\nb" gives "a", "" and "b". A final newline adds no empty
        // line, and empty text gives no lines.
        from = end + 1;
    }
    return lines;
}

std::unique_ptr<GameApp> MakeGame(uint64_t seed) {
    GameOptions options;
    options.engine.headless = true;
    options.engine.seed = seed;
    return std::make_unique<GameApp>(options);
}

bool PlayLevel(GameApp& game, int number, double maxSeconds) {
    game.StartLevel(number);
    return game.engine().AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, maxSeconds);
}

}  // namespace fuzz
