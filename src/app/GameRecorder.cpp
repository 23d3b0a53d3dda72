#include "app/GameRecorder.h"

#include <algorithm>
#include <cstdio>

#include "app/ScriptBoard.h"
#include "board/PlayerMove.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

// Six decimals: a frame is 1/60 s, so the replay's `at` finds the very frame.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", std::max(0.0, seconds));
    return text;
}

}  // namespace

GameRecorder::GameRecorder(pw::Engine& e, const std::string& p, uint64_t s)
    : engine(e), path(p), file(p, std::ios::trunc), nextSeed(s) {
    file << "# A game recorded by puzzlewick --record; play it back with: puzzlewick script " << path << "\n";
    file.flush();
    moves = LevelManager::OnPlayerMove.Add([this] { MoveMade(); });
    levels = LevelManager::OnEnterGame.Add([this] { LevelEntered(); });
    engine.sceneLoading = [this](const std::string& scene) { SceneLoading(scene); };
}

GameRecorder::~GameRecorder() {
    engine.sceneLoading = nullptr;
    WriteEnd();
}

bool GameRecorder::ok(std::string& why) const {
    if (file.good()) return true;
    why = "cannot write the recording " + path;
    return false;
}

double GameRecorder::LevelTime() const { return engine.clock().time - levelStart; }

void GameRecorder::SceneLoading(const std::string& scene) {
    if (scene != "game") return;
    // What ran before the level (menus, another level) has drawn from the generator; a seed
    // of our own, set before the scene makes anything, starts the level from a state the
    // replay's `seed` and `level` make too. The first level's is the run's own seed, which a
    // fresh game starts from anyway.
    const uint64_t levelSeed = nextSeed++;
    ++levelsStarted;
    levelsInScene = 0;
    engine.random().Seed(levelSeed);
    levelStart = engine.clock().time;
    file << "seed " << levelSeed << "\n";
    file.flush();
}

void GameRecorder::LevelEntered() {
    // The level the scene chose (asked for, stored or next) is known once it is prepared.
    const LevelManager* lm = LevelManager::THIS;
    if (!lm || &lm->world().engine() != &engine || levelsStarted == 0) return;
    // A level picked on the map (which the scene opened on, or a level was left for) begins
    // in a scene that is already up: no scene load seeded it or started its clock, so it
    // gets both now, before its board is made, as the replay's `seed` and `level` give it.
    if (levelsInScene++ > 0 || lm->openOnMap) {
        const uint64_t levelSeed = nextSeed++;
        engine.random().Seed(levelSeed);
        levelStart = engine.clock().time;
        file << "seed " << levelSeed << "\n";
    }
    file << "level " << (lm->designerLevel && !designerFile.empty() ? designerFile : std::to_string(lm->currentLevel))
         << "\n";
    file.flush();
}

void GameRecorder::MoveMade() {
    LevelManager* lm = LevelManager::THIS;
    if (!lm || levelsStarted == 0) return;
    // A look-ahead bot plays its tries on a game of its own, whose level stands in for this
    // one while it does; those moves are nobody's.
    if (&lm->world().engine() != &engine) return;
    const PlayerMove& move = lm->lastPlayerMove;
    // The time the replay's command must start at, so its move lands in the same frame.
    const double at = LevelTime() - move.FramesToTakeEffect() * static_cast<double>(engine.clock().deltaTime);
    file << "at " << Seconds(at) << "\n";
    switch (move.kind) {
        case PlayerMove::Kind::Swap: file << "swap " << move.col << " " << move.row << " " << move.direction << "\n"; break;
        case PlayerMove::Kind::Tap: file << "tap " << move.col << " " << move.row << "\n"; break;
        case PlayerMove::Kind::Boost: file << "boost " << ToString(move.boost) << "\n"; break;
    }
    file.flush();
}

void GameRecorder::WriteEnd() {
    const LevelManager* lm = LevelManager::THIS;
    if (levelsStarted == 0 || !lm) return;
    file << "at " << Seconds(LevelTime()) << "\n"
         << "# the recorded game stopped here, like this:\n"
         << "expect state " << ToString(lm->gameStatus()) << "\n"
         << "expect score " << LevelManager::Score << "\n"
         << "expect moveID " << lm->moveID << "\n"
         << "expect limit " << lm->Limit << "\n"
         << "expect board " << ScriptDumpBoard().dump() << "\n";
    file.flush();
}
