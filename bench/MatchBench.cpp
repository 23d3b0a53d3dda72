// The board scans on a full 9x9 board of a real headless level: the shape detector and the
// whole-board flood search that every cascade step runs, and the possible-move search that
// runs whenever the board comes to rest.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "board/AI.h"
#include "board/BoardComponents.h"
#include "board/BoardNotation.h"
#include "board/CombineManager.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

// No line and no move anywhere: every search looks at every cell. The first fill puts a
// solid box on (0, 4), the fifth cell it fills.
const std::vector<std::string> kDeadBoard = {
    "0 1 2 3 0 1 2 3 0", "2 3 0 1 2 3 0 1 2", "0 1 2 3 0 1 2 3 0", "2 3 0 1 2 3 0 1 2", ". 1 2 3 0 1 2 3 0",
    "2 3 0 1 2 3 0 1 2", "0 1 2 3 0 1 2 3 0", "2 3 0 1 2 3 0 1 2", "0 1 2 3 0 1 2 3 0"};

// An L, a row of four, a T of five across and three down, and a row of three.
const std::vector<std::string> kShapesBoard = {
    "0 0 0 1 2 3 3 3 3", "2 3 0 1 2 3 0 1 2", "0 1 0 3 0 1 2 3 0", "2 3 2 1 2 3 0 1 2", ". 1 2 2 2 2 2 3 0",
    "2 3 0 1 2 3 0 1 2", "0 1 2 3 0 1 1 1 0", "2 3 0 1 2 3 0 1 2", "0 1 2 3 0 1 2 3 0"};

// A level being played, held still: the drag block keeps the game's own move search and
// cascades away while the benchmark scans.
struct HeldLevel {
    std::unique_ptr<GameApp> app;
    LevelManager* level = nullptr;
};

HeldLevel Start(const std::vector<std::string>* board) {
    RegisterBoardComponents();
    HeldLevel held;
    GameOptions options;
    held.app = std::make_unique<GameApp>(options);
    pw::Engine& engine = held.app->engine();
    std::string text = "MODE 0\nSIZE 9/9\nLIMIT 0/30\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n";
    for (int row = 0; row < 9; ++row) text += "11 11 11 11 11 11 11 11 11\n";
    engine.resources().Override("Levels/999", text);
    engine.resources().Override("Targets/Level999",
                                R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100000 } ] })");
    held.app->StartLevel(999);
    engine.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
    held.level = LevelManager::THIS;
    if (!held.level) return held;
    held.level->DragBlocked(true);
    std::string why;
    if (board && !ApplyBoardNotation(*held.level, *board, why)) held.level = nullptr;
    return held;
}

// range(0): 0 the board as the level's fill left it, 1 the board without lines or moves,
// 2 the board with four shapes.
const std::vector<std::string>* BoardFor(int64_t which) {
    if (which == 1) return &kDeadBoard;
    if (which == 2) return &kShapesBoard;
    return nullptr;
}

void BM_GetCombine(benchmark::State& state) {
    HeldLevel held = Start(BoardFor(state.range(0)));
    if (!held.level) return state.SkipWithError("the level did not start");
    CombineManager& detector = *held.level->combineManager;
    size_t shapes = 0;
    for (auto _ : state) {
        const auto& result = detector.GetCombine();
        shapes = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_GetCombine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GetMatches(benchmark::State& state) {
    HeldLevel held = Start(BoardFor(state.range(0)));
    if (!held.level) return state.SkipWithError("the level did not start");
    size_t runs = 0;
    for (auto _ : state) {
        const auto& result = held.level->GetMatches(FindSeparating::NONE, 3);
        runs = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_GetMatches)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The filled board usually has a move early in the search order; the dead board is the
// full search a reshuffle starts from.
void BM_FindPossibleMove(benchmark::State& state) {
    HeldLevel held = Start(BoardFor(state.range(0)));
    if (!held.level || !AI::THIS) return state.SkipWithError("the level did not start");
    bool found = false;
    for (auto _ : state) {
        found = AI::THIS->FindPossibleMove();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FindPossibleMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
