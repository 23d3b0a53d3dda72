// What one decision of each bot costs on a still board of a shipped level. The look-ahead bot
// plays every candidate swap on a second game of the level until it is still, so its cost
// grows with the candidates and the cascades they set off; the others only look at the board.

#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "app/bots/Bot.h"
#include "app/bots/SwapCandidates.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

static void BM_BotDecision(benchmark::State& state, const char* name) {
    const int level = static_cast<int>(state.range(0));
    GameOptions options;
    options.engine.seed = 3;
    GameApp app(options);
    app.StartLevel(level);
    app.engine().AdvanceUntil(
        [] {
            return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing && BoardStill(*LevelManager::THIS);
        },
        60);
    LevelManager* lm = LevelManager::THIS;
    if (!lm || lm->gameStatus() != GameState::Playing) {
        state.SkipWithError("the level did not reach play");
        return;
    }
    std::string why;
    std::unique_ptr<Bot> bot = MakeBot(name, BotContext{&options, level, "", 3}, why);
    if (!bot) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bot->ChooseMove(*lm));
    state.counters["candidates"] = static_cast<double>(PossibleSwaps(*lm).size());
}
BENCHMARK_CAPTURE(BM_BotDecision, random, "random")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BotDecision, greedy, "greedy")->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BotDecision, lookahead, "lookahead")->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);
