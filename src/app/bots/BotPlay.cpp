#include "app/bots/BotPlay.h"

#include <algorithm>
#include <ctime>

#include "app/GameApp.h"
#include "app/bots/Bot.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "core/LIMIT.h"
#include "level/LevelManager.h"

namespace {

constexpr float kBotDrag = 0.6f;

bool Over(const LevelManager* lm) { return !lm || lm->gameStatus() == GameState::Win; }

}  // namespace

bool PlayRun(GameApp& app, int level, Bot& bot, double think, RunRecord& record) {
    const std::clock_t start = std::clock();
    record.level = level;
    app.StartLevel(level);
    pw::Engine& e = app.engine();
    const uint64_t frames0 = e.clock().frameCount;
    const double t0 = e.clock().unscaledTime;
    e.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 60);
    LevelManager* lm = LevelManager::THIS;
    if (!lm || !lm->levelLoaded) return false;
    record.loaded = true;
    record.star1 = lm->star1;
    record.star2 = lm->star2;
    record.star3 = lm->star3;
    record.limit = lm->Limit;
    record.timeLimit = lm->limitType == LIMIT::TIME;
    const double clockAtStart = lm->timeleft;

    const double playStart = e.clock().unscaledTime;
    auto elapsed = [&] { return e.clock().unscaledTime - playStart; };
    // A reshuffle shows as the level entering RegenLevel; every wait below watches for it.
    GameState seen = lm->gameStatus();
    auto watch = [&] {
        const GameState now = lm->gameStatus();
        if (now == GameState::RegenLevel && seen != GameState::RegenLevel) ++record.reshuffles;
        seen = now;
    };
    auto still = [&] { return lm->gameStatus() == GameState::Playing && !lm->gameOver && BoardStill(*lm); };

    while (!Over(lm) && elapsed() < kRunLimit) {
        e.AdvanceUntil([&] { watch(); return Over(lm) || still(); }, kRunLimit - elapsed());
        if (Over(lm) || elapsed() >= kRunLimit) break;
        if (think > 0) {
            e.AdvanceUntil([&] { watch(); return Over(lm); }, think);
            if (Over(lm) || !still()) continue;
        }
        std::optional<BotMove> move = bot.ChooseMove(*lm);
        // Where the bot sees nothing the hint search may still see a move, and then the game
        // will not reshuffle: take that one rather than wait for a refill that never comes.
        if (!move) {
            BotMove m;
            if (FirstPossibleMove(*lm, m.col, m.row, m.dir)) move = m;
        }
        std::string why;
        if (!move || !DragPiece(*lm, move->col, move->row, move->dir, kBotDrag, why)) {
            // No move on the board: the search reshuffles it by itself.
            e.RunFrame();
            watch();
        }
    }

    record.finished = Over(lm);
    record.score = LevelManager::Score;
    record.stars = lm->stars;
    record.moves = lm->moveID;
    record.goalsReached = lm->AllTargetsDone();
    record.gameSeconds = elapsed();
    record.clockUsed = std::max(0.0, clockAtStart - static_cast<double>(lm->timeleft));
    record.simulated = e.clock().unscaledTime - t0;
    record.frames = e.clock().frameCount - frames0;
    record.cascadeSteps = lm->cascadeSteps;
    record.cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    return true;
}
