#pragma once
// The command line of the puzzlewick program.

#include <cstdint>
#include <string>

#include "app/GameApp.h"

struct CommandLine {
    enum class Mode { Game, Script, Bench, Version, Help };
    Mode mode = Mode::Game;
    GameOptions game;
    uint64_t frames = 0;      // --frames N: stop after N frames (0: run on)
    std::string scriptFile;   // script FILE
    int benchRuns = 10;       // bench --runs K
    std::string benchLevel = "1";
};

// Fills `cl` from the arguments; false with `error` for an unknown or malformed one.
bool ParseCommandLine(int argc, char** argv, CommandLine& cl, std::string& error);
std::string Usage();
// puzzlewick bench: headless plays of one level by the bot, with totals.
int RunBench(const CommandLine& cl);
// One headless play of a level by the bot, reported in one line; 0 when it completed.
int RunDemo(GameApp& app, int level);
