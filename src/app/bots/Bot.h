#pragma once
// The bots that play levels for the benchmark and the difficulty report. A bot is asked for
// a move whenever the level's board is still during play, and answers with the drag a
// player's finger would make; the caller makes it through the real pointer. One bot plays
// one run; it may keep what it learns between moves of that run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class LevelManager;
struct GameOptions;

// Drag the piece at (col, row) one cell toward dir (a world direction, y up).
struct BotMove {
    int col = 0, row = 0;
    pw::Vec3 dir;
};

class Bot {
public:
    virtual ~Bot() = default;
    // The move to make now, or nothing when the bot sees none (the board reshuffles itself).
    virtual std::optional<BotMove> ChooseMove(LevelManager& level) = 0;
};

// What a bot may need to know of the run it plays: lookahead plays the same level again
// on a board of its own.
struct BotContext {
    const GameOptions* game = nullptr;
    int level = 1;
    std::string levelFile;  // a designer's level text standing in for `level`; empty when none
    uint64_t seed = 0;      // a bot that draws chances draws them from its own generator
};

// The names --bot takes, in the order the help lists them.
const std::vector<std::string>& BotNames();
bool IsBotName(std::string_view name);
// The bot of that name; nullptr with the reason when it cannot play (an unknown name, a
// level its second board cannot load).
std::unique_ptr<Bot> MakeBot(std::string_view name, const BotContext& context, std::string& why);
