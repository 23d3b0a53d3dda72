// puzzlewick: the game in a window, a headless run, the script runner, the benchmark and the
// difficulty report.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/LevelCheck.h"
#include "app/ScriptRunner.h"
#include "app/TextParsing.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Log.h"
#include "platform/SystemServices.h"

namespace {

int RunScript(const CommandLine& cl) {
    if (!cl.game.recordFile.empty() && !std::ofstream(cl.game.recordFile)) {
        std::cerr << "puzzlewick: cannot write the recording " << EscapeForTerminal(cl.game.recordFile) << "\n";
        return 2;
    }
    ScriptRunner runner(std::cout, std::cerr, cl.game);
    if (cl.scriptFile == "-") return runner.Run(std::cin, "stdin");
    // A folder opens like a file here and reads as empty, which would pass as a script
    // with nothing wrong in it.
    std::error_code ec;
    if (std::filesystem::is_directory(cl.scriptFile, ec)) {
        std::cerr << "puzzlewick: " << EscapeForTerminal(cl.scriptFile) << " is a folder, not a script\n";
        return 2;
    }
    std::ifstream in(cl.scriptFile);
    if (!in) {
        std::cerr << "puzzlewick: cannot read script " << EscapeForTerminal(cl.scriptFile) << "\n";
        return 2;
    }
    return runner.Run(in, cl.scriptFile);
}

int RunGame(const CommandLine& cl) {
    GameOptions options = cl.game;
    GameApp app(options);
    std::string recordWhy;
    if (!app.RecordingOk(recordWhy)) {
        std::cerr << "puzzlewick: " << EscapeForTerminal(recordWhy) << "\n";
        return 2;
    }
    int level = app.ChosenLevel();
    if (!cl.game.levelFile.empty()) {
        std::string why;
        if (!app.UseLevelFile(cl.game.levelFile, level, why)) {
            std::cerr << "puzzlewick: " << EscapeForTerminal(why) << "\n";
            return 2;
        }
    }
    pw::Engine& engine = app.engine();
    bool demo = cl.game.engine.headless && cl.frames == 0;
    if (!cl.game.engine.headless) {
        std::string why;
        if (!app.OpenDevices(why)) {
            std::cerr << "puzzlewick: no window can be opened here (" << why << ").\n"
                      << "Running a headless demo instead: the bot plays level " << level << ".\n";
            demo = cl.frames == 0;
        }
    }
    if (demo) return RunDemo(app, level);

    // A player opening the game meets the start screen; a level asked for by number or
    // file, and every headless run, goes straight to the level.
    if (!cl.game.engine.headless && !cl.game.level && cl.game.levelFile.empty()) engine.LoadScene("main");
    else app.StartLevel(level);
    uint64_t frames = 0;
    // A recording plays back in the script runner's frames of 1/60 s, so a recorded window
    // takes those same steps, held to the wall clock, instead of measuring its frames.
    constexpr double kRecordedFrame = 1.0 / 60.0;
    const bool fixedSteps = app.recording();
    auto nextFrame = std::chrono::steady_clock::now();
    while (!engine.quitting()) {
        engine.RunFrame(fixedSteps ? kRecordedFrame : -1);
        if (fixedSteps && !engine.headless()) {
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
        }
        ++frames;
        if (cl.frames > 0 && frames >= cl.frames) break;
    }
    LevelManager* lm = LevelManager::THIS;
    if (engine.headless()) {
        if (!lm) {
            std::cerr << "puzzlewick: the level scene did not start\n";
            return 1;
        }
        if (!lm->levelLoaded) {
            // The failure names the file and line to mend; a designer's file has no level number.
            if (cl.game.levelFile.empty()) std::cerr << "puzzlewick: level " << level << " did not load: ";
            else std::cerr << "puzzlewick: the level file did not load: ";
            std::cerr << DescribeFailure(lm->lastLoad()) << "\n";
            return 1;
        }
        std::printf("level %d: state %s, score %d, stars %d, %llu frames\n", lm->currentLevel, ToString(lm->gameStatus()),
                    LevelManager::Score, lm->stars, static_cast<unsigned long long>(frames));
    }
    return 0;
}

// puzzlewick check PATH...: the paths are all it takes.
int RunCheckCommand(int argc, char** argv) {
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            std::cerr << "puzzlewick: check takes only level texts and folders, not " << EscapeForTerminal(a) << "\n" << Usage();
            return 2;
        }
        paths.push_back(a);
    }
    if (paths.empty()) {
        std::cerr << "puzzlewick: check needs a level text PATH.txt or a folder of them\n" << Usage();
        return 2;
    }
    return RunCheck(paths, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "check") return RunCheckCommand(argc, argv);
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, cl, error)) {
        std::cerr << "puzzlewick: " << EscapeForTerminal(error) << "\n" << Usage();
        return 2;
    }
    switch (cl.mode) {
        case CommandLine::Mode::Help: std::cout << Usage(); return 0;
        case CommandLine::Mode::Version: std::cout << "puzzlewick " << pw::SystemServices::Version() << "\n"; return 0;
        case CommandLine::Mode::Script: return RunScript(cl);
        case CommandLine::Mode::Bench: return RunBench(cl);
        case CommandLine::Mode::Report: return RunReport(cl);
        case CommandLine::Mode::Game: return RunGame(cl);
    }
    return 0;
}
