// What the ranking panel costs: laying out its rows when a list arrives (the service sends 50,
// the panel shows at most 100), and a frame of the start screen while the list scrolls.
//   bench/ranking_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "platform/Engine.h"
#include "ui/Leaderboard.h"

namespace {

online::Ranking List(int rows) {
    online::Ranking ranking;
    ranking.data.emplace();
    for (int i = 1; i <= rows; ++i) {
        online::UserRanking row;
        row.rank_no = i;
        row.type = i % 4 == 0 ? "2" : "1";
        row.score = std::to_string(2500000 - i * 1237);
        row.name = "player number " + std::to_string(i);
        ranking.data->push_back(row);
    }
    return ranking;
}

// The start screen with a ranking panel open on it, its own request gone nowhere.
Leaderboard* OpenPanel(GameApp& app) {
    pw::Engine& engine = app.engine();
    engine.SetServerAddress("https://127.0.0.1:9");
    engine.LoadScene("main");
    engine.RunFrame(1.0 / 60.0);
    pw::GameObject* panel = engine.world().Instantiate("Prefabs/Panels/Leaderboard", engine.world().FindPath("CanvasGlobal"));
    for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);
    return panel ? panel->GetComponent<Leaderboard>() : nullptr;
}

void BM_RankingLayout(benchmark::State& state) {
    GameOptions options;
    options.engine.seed = 11;
    GameApp app(options);
    Leaderboard* panel = OpenPanel(app);
    if (!panel) {
        state.SkipWithError("no ranking panel");
        return;
    }
    panel->data = List(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        app.engine().world().DestroyChildren(panel->content.get());
        app.engine().RunFrame(1.0 / 60.0);
        state.ResumeTiming();
        panel->Createdata();
    }
    state.counters["rows"] = static_cast<double>(panel->Rows().size());
}
BENCHMARK(BM_RankingLayout)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RankingScrollFrame(benchmark::State& state) {
    GameOptions options;
    options.engine.seed = 11;
    GameApp app(options);
    Leaderboard* panel = OpenPanel(app);
    if (!panel) {
        state.SkipWithError("no ranking panel");
        return;
    }
    panel->data = List(100);
    panel->Createdata();
    pw::Engine& engine = app.engine();
    const pw::GameObject* content = panel->content.get();
    float notch = -1, furthest = 0;
    for (auto _ : state) {
        // Down the list a row a frame and back up.
        if (panel->scroll >= 100 * panel->rowHeight - content->rect.size.y) notch = 1;
        if (panel->scroll <= 0) notch = -1;
        engine.input().MoveTo({engine.ScreenSize().x / 2, engine.ScreenSize().y / 2});
        engine.input().wheel = notch;
        engine.RunFrame(1.0 / 60.0);
        furthest = std::max(furthest, panel->scroll);
    }
    // How far down the list went: 0 would mean the frames never scrolled it.
    state.counters["scrolled"] = furthest;
}
BENCHMARK(BM_RankingScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
