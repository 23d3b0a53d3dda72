#pragma once
// One headless play of a level by a bot, from the start until the level is over, and what
// it came to. The benchmark, the headless demo and the difficulty report all play this way.

#include <cstdint>

class Bot;
class GameApp;

struct RunRecord {
    int level = 0;
    uint64_t seed = 0;
    bool loaded = false;    // the level reached play
    bool finished = false;  // the level closed before the run's limit of game time
    int score = 0, stars = 0, moves = 0;
    int star1 = 0, star2 = 0, star3 = 0;  // the level's thresholds
    int limit = 0;          // seconds on the level clock when play starts, on every kind of level
    bool timeLimit = false;
    bool goalsReached = false;
    int reshuffles = 0;     // boards that had no move left and were refilled
    double gameSeconds = 0; // from the start of play to the end of the closing sequence
    double clockUsed = 0;   // seconds the level clock ran: it stands still while the board moves
    double simulated = 0;   // game seconds from the level start, its opening included
    double cpuSeconds = 0;
    uint64_t frames = 0, cascadeSteps = 0;
};

// Game seconds a run may take before it is called stuck.
constexpr double kRunLimit = 1200;

// Starts `level` in the app's engine and lets the bot play it; before each move the bot
// waits `think` seconds of game time, as a person looks at the board before moving.
// False when the level did not reach play.
bool PlayRun(GameApp& app, int level, Bot& bot, double think, RunRecord& record);
