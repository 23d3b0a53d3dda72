#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

// Plays the level headless `runs` times and reports each run and the totals. Until the
// board plays, a run is the level clock running out on an idle board.
int RunBench(const CommandLine& cl) {
    double cpuTotal = 0;
    uint64_t framesTotal = 0;
    double simulatedTotal = 0;
    for (int run = 0; run < cl.benchRuns; ++run) {
        GameOptions options = cl.game;
        options.engine.seed = cl.game.engine.seed + static_cast<uint64_t>(run);
        GameApp app(options);
        int level = 1;
        int n = 0;
        auto [p, ec] = std::from_chars(cl.benchLevel.data(), cl.benchLevel.data() + cl.benchLevel.size(), n);
        if (ec == std::errc() && n > 0) {
            level = n;
        } else {
            std::string why;
            if (!app.UseLevelFile(cl.benchLevel, level, why)) {
                std::fprintf(stderr, "puzzlewick bench: %s\n", why.c_str());
                return 2;
            }
        }
        std::clock_t start = std::clock();
        app.StartLevel(level);
        pw::Engine& e = app.engine();
        uint64_t frames0 = e.clock().frameCount;
        double t0 = e.clock().unscaledTime;
        e.AdvanceUntil([] { return !LevelManager::THIS || !LevelManager::THIS->levelLoaded || LevelManager::THIS->gameStatus() == GameState::Win; }, 600);
        double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
        LevelManager* lm = LevelManager::THIS;
        if (!lm || !lm->levelLoaded) {
            std::fprintf(stderr, "puzzlewick bench: level %s did not load\n", cl.benchLevel.c_str());
            return 2;
        }
        uint64_t frames = e.clock().frameCount - frames0;
        double simulated = e.clock().unscaledTime - t0;
        std::printf("run %d: score %d, moves %d, stars %d, simulated %.1f s, cpu %.1f ms\n", run + 1, LevelManager::Score, lm->moveID,
                    lm->stars, simulated, cpu * 1000);
        cpuTotal += cpu;
        framesTotal += frames;
        simulatedTotal += simulated;
    }
    std::printf("total: %d runs in %.3f s cpu: %.1f runs/s, %.0f simulated frames/s, %.0fx real time\n", cl.benchRuns, cpuTotal,
                cl.benchRuns / cpuTotal, framesTotal / cpuTotal, simulatedTotal / cpuTotal);
    return 0;
}
