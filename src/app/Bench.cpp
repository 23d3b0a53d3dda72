#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/TextParsing.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

// Game seconds a run may take before it is called stuck.
constexpr double kRunLimit = 1200;
constexpr float kBotDrag = 0.6f;

bool Over(const LevelManager* lm) { return !lm || lm->gameStatus() == GameState::Win; }

struct RunResult {
    double cpu = 0, simulated = 0;
    uint64_t frames = 0, cascadeSteps = 0;
};

// The bot: whenever the board is still during play, it makes the first move the search
// finds, through the same pointer gesture a player makes, until the level completes.
bool PlayLevel(GameApp& app, int level, int run, RunResult& result) {
    std::clock_t start = std::clock();
    app.StartLevel(level);
    pw::Engine& e = app.engine();
    const uint64_t frames0 = e.clock().frameCount;
    const double t0 = e.clock().unscaledTime;
    auto elapsed = [&] { return e.clock().unscaledTime - t0; };

    e.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
    LevelManager* lm = LevelManager::THIS;
    if (!lm || !lm->levelLoaded) return false;

    while (!Over(lm) && elapsed() < kRunLimit) {
        e.AdvanceUntil([&] { return Over(lm) || (lm->gameStatus() == GameState::Playing && !lm->gameOver && BoardStill(*lm)); },
                       kRunLimit - elapsed());
        if (Over(lm) || elapsed() >= kRunLimit) break;
        int col = 0, row = 0;
        pw::Vec3 dir;
        std::string why;
        if (!FirstPossibleMove(*lm, col, row, dir) || !DragPiece(*lm, col, row, dir, kBotDrag, why)) {
            // No move on the board: the search reshuffles it by itself.
            e.RunFrame();
        }
    }

    result.cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    result.frames = e.clock().frameCount - frames0;
    result.simulated = elapsed();
    result.cascadeSteps = lm->cascadeSteps;
    const std::string label = run < 0 ? "level " + std::to_string(level) + ", played by the bot" : "run " + std::to_string(run + 1);
    std::printf("%s: score %d, moves %d, stars %d, simulated %.1f s, cpu %.1f ms%s\n", label.c_str(), LevelManager::Score, lm->moveID,
                lm->stars, result.simulated, result.cpu * 1000, Over(lm) ? "" : " (did not complete)");
    return true;
}

}  // namespace

int RunDemo(GameApp& app, int level) {
    RunResult r;
    if (!PlayLevel(app, level, -1, r)) {
        std::fprintf(stderr, "puzzlewick: level %d did not load: %s\n", level,
                     LevelManager::THIS ? DescribeFailure(LevelManager::THIS->lastLoad()).c_str() : "no level scene");
        return 1;
    }
    return Over(LevelManager::THIS) ? 0 : 1;
}

// Plays the level headless `runs` times and reports each run and the totals.
int RunBench(const CommandLine& cl) {
    double cpuTotal = 0, simulatedTotal = 0;
    uint64_t framesTotal = 0, stepsTotal = 0;
    for (int run = 0; run < cl.benchRuns; ++run) {
        GameOptions options = cl.game;
        options.engine.seed = cl.game.engine.seed + static_cast<uint64_t>(run);
        GameApp app(options);
        int level = 1;
        int n = 0;
        if (ParseNumber(cl.benchLevel, n) && n > 0) {
            level = n;
        } else {
            std::string why;
            if (!app.UseLevelFile(cl.benchLevel, level, why)) {
                std::fprintf(stderr, "puzzlewick bench: %s\n", why.c_str());
                return 2;
            }
        }
        RunResult r;
        if (!PlayLevel(app, level, run, r)) {
            std::fprintf(stderr, "puzzlewick bench: level %s did not load\n", cl.benchLevel.c_str());
            return 2;
        }
        cpuTotal += r.cpu;
        framesTotal += r.frames;
        simulatedTotal += r.simulated;
        stepsTotal += r.cascadeSteps;
    }
    std::printf("total: %d runs in %.3f s cpu: %.1f runs/s, %.0f simulated frames/s, %.0f cascade steps/s, %.0fx real time\n",
                cl.benchRuns, cpuTotal, cl.benchRuns / cpuTotal, framesTotal / cpuTotal, stepsTotal / cpuTotal,
                simulatedTotal / cpuTotal);
    return 0;
}
