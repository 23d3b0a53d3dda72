// The CPU a frame of the level screen costs in a real window, drawn and presented, with each
// renderer side by side: a still board waiting for the player, and a board that is always
// cascading (the bot moves as soon as it settles). Run under a display, e.g.
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" bench/window_bench
// "CPU" is the whole process's CPU time per frame, so a renderer's own threads (llvmpipe
// draws on several) count; "Time" includes the wait for the next frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "WindowGame.h"
#include "app/GameApp.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

void LevelFrame(benchmark::State& state, const char* renderer, bool cascade) {
    const std::unique_ptr<GameApp> app = LevelOneInWindow(state, renderer);
    if (!app) return;
    pw::Engine& engine = app->engine();
    std::string why;
    engine.AdvanceUntil([] { return BoardStill(*LevelManager::THIS); }, 10);
    int moves = 0;
    for (auto _ : state) {
        // The clock is held so the level never ends while frames are measured.
        LevelManager::THIS->timeleft = 59;
        if (cascade && BoardStill(*LevelManager::THIS)) {
            int col = 0, row = 0;
            pw::Vec3 dir;
            if (FirstPossibleMove(*LevelManager::THIS, col, row, dir) &&
                DragPiece(*LevelManager::THIS, col, row, dir, 0.6f, why))
                ++moves;
        }
        engine.RunFrame(1.0 / 60.0);
    }
    if (cascade) state.counters["moves"] = moves;
}

}  // namespace

BENCHMARK_CAPTURE(LevelFrame, still_software, "software", false)->MeasureProcessCPUTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelFrame, still_opengl, "opengl", false)->MeasureProcessCPUTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelFrame, cascade_software, "software", true)->MeasureProcessCPUTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelFrame, cascade_opengl, "opengl", true)->MeasureProcessCPUTime()->Iterations(600)->Unit(benchmark::kMillisecond);
