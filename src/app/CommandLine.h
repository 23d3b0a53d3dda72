#pragma once
// The command line of the puzzlewick program.

#include <cstdint>
#include <string>

#include "app/GameApp.h"

struct CommandLine {
    enum class Mode { Game, Script, Bench, Report, Version, Help };
    Mode mode = Mode::Game;
    GameOptions game;
    uint64_t frames = 0;      // --frames N: stop after N frames (0: run on)
    std::string scriptFile;   // script FILE
    int benchRuns = 10;       // bench and report --runs K
    std::string benchLevel = "1";  // bench --level; report --level also takes a range A-B
    std::string bot = "first";     // bench and report --bot NAME (report: NAME,NAME... too)
    double think = 0;              // --think S: game seconds a bot waits before each move
    int jobs = 0;                  // report --jobs J; 0: one per core
    std::string outDir;            // report --out DIR
};

// Fills `cl` from the arguments; false with `error` for an unknown or malformed one.
bool ParseCommandLine(int argc, char** argv, CommandLine& cl, std::string& error);
std::string Usage();
// puzzlewick bench: headless plays of one level by the bot, with totals.
int RunBench(const CommandLine& cl);
// puzzlewick report: a level's difficulty from many headless plays (report/Report.cpp).
int RunReport(const CommandLine& cl);
// One headless play of a level by the bot, reported in one line; 0 when it completed.
int RunDemo(GameApp& app, int level);
