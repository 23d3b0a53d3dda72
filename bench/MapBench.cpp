// What the level map costs: laying it out and showing it when a level is left (32 markers
// and the road's dots, once per game scene), and a frame of the map in a real window while
// it scrolls, with each renderer. The window cases need a display, e.g.
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" bench/map_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "WindowGame.h"
#include "app/GameApp.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace {

void BM_MapFirstShow(benchmark::State& state) {
    GameOptions options;
    options.engine.seed = 11;
    GameApp app(options);
    pw::Engine& engine = app.engine();
    size_t markers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.StartLevel(1);
        engine.AdvanceUntil(LevelPlaying, 30);
        state.ResumeTiming();
        LevelManager::THIS->gameStatus(GameState::Map);
        engine.RunFrame(1.0 / 60.0);
        markers = LevelsMap::_instance ? LevelsMap::_instance->GetMapLevels().size() : 0;
    }
    state.counters["markers"] = static_cast<double>(markers);
}
BENCHMARK(BM_MapFirstShow)->Unit(benchmark::kMillisecond);

void MapFrame(benchmark::State& state, const char* renderer) {
    const std::unique_ptr<GameApp> app = LevelOneInWindow(state, renderer);
    if (!app) return;
    pw::Engine& engine = app->engine();
    LevelManager::THIS->gameStatus(GameState::Map);
    for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);
    MapCamera* camera = LevelsMap::_instance ? LevelsMap::_instance->mapCamera.get() : nullptr;
    if (!camera) {
        state.SkipWithError("no map camera");
        return;
    }
    // Up and down the whole map, a tenth of a unit a frame, as a slow scroll.
    float y = camera->Bounds.minY, step = 0.1f;
    const auto* window = dynamic_cast<const pw::SdlRenderDevice*>(&engine.screen());
    const uint64_t rastersBefore = window ? window->Rasterisations() : 0;
    for (auto _ : state) {
        y += step;
        if (y > camera->Bounds.maxY || y < camera->Bounds.minY) step = -step;
        camera->SetPosition({0, y});
        engine.RunFrame(1.0 / 60.0);
    }
    // Pictures rasterised while scrolling: a picture cut by the screen's edge must not cost
    // a new raster each frame.
    if (window && state.iterations() > 0)
        state.counters["rasters/frame"] =
            static_cast<double>(window->Rasterisations() - rastersBefore) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(MapFrame, software, "software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(MapFrame, auto, "auto")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
