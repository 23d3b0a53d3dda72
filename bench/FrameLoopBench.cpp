// The cost of one headless frame of the level scene: an idle board waiting for the player,
// the case the bot and the benchmarks spend most frames in.

#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

static void BM_IdleLevelFrame(benchmark::State& state) {
    GameApp app(GameOptions{});
    app.StartLevel(static_cast<int>(state.range(0)));
    pw::Engine& engine = app.engine();
    engine.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 30);
    // Keep the level clock from ending the level while frames are measured.
    for (auto _ : state) {
        LevelManager::THIS->timeleft = 59;
        engine.RunFrame(1.0 / 60.0);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleLevelFrame)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
