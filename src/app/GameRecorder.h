#pragma once
// --record FILE: writes the game being played as a script the script runner plays back to
// the same board and score. Each level start re-seeds the random generator with a seed it
// writes down, so the replay starts from the same generator state whatever ran before;
// every swap, tap and boost press is written with the game time it happened at; the end
// writes the time the game stopped and what it had come to as `expect` lines, so playing
// the file back also checks that it came out the same. Lines are written as they happen,
// so a game that crashes still leaves the moves that led there. Owned by the GameApp.

#include <cstdint>
#include <fstream>
#include <string>

#include "level/GameEvent.h"

namespace pw {
class Engine;
}

class GameRecorder {
public:
    GameRecorder(pw::Engine& engine, const std::string& path, uint64_t seed);
    ~GameRecorder();

    // False, with the reason, when the file cannot be written.
    bool ok(std::string& why) const;
    // The designer's level text that plays when the level asks for its own file.
    void DesignerFile(const std::string& absolutePath) { designerFile = absolutePath; }
    // The run was re-seeded: the next level starts from this seed.
    void Reseed(uint64_t seed) { nextSeed = seed; }

private:
    // Every "game" scene is a level start, whether a script, the command line or a menu
    // (Play, Next, Again) asked for it.
    void SceneLoading(const std::string& scene);
    void LevelEntered();
    void MoveMade();
    void WriteEnd();
    double LevelTime() const;

    pw::Engine& engine;
    std::string path;
    std::ofstream file;
    uint64_t nextSeed;
    std::string designerFile;
    int levelsStarted = 0;
    int levelsInScene = 0;  // levels prepared since the "game" scene last loaded
    double levelStart = 0;
    GameEvent::Subscription moves, levels;
};
