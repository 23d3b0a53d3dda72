#include "app/CommandLine.h"

#include <limits>

#include "app/TextParsing.h"
#include "platform/SystemServices.h"

namespace {

constexpr int kMaxLevelNumber = 9999;
constexpr uint64_t kMaxFrames = 100'000'000;  // about 19 days of play at 60 frames a second
constexpr int kMaxBenchRuns = 100'000;

const char* ModeName(CommandLine::Mode mode) {
    switch (mode) {
        case CommandLine::Mode::Script: return "script";
        case CommandLine::Mode::Bench: return "bench";
        default: return "the game";
    }
}

// A level argument is a level number when it is written as one; anything else is a path.
bool LevelArgument(const std::string& v, std::string& error) {
    int n = 0;
    if (!IsPlainDecimal(v, false) || ParseNumberIn(v, 1, kMaxLevelNumber, n)) return true;
    error = "--level takes a level number, " + RangeText(1, kMaxLevelNumber) + ", or a level text PATH.txt, not " + v;
    return false;
}

}  // namespace

std::string Usage() {
    return "usage: puzzlewick [--level N | --level-file PATH.txt] [--headless] [--frames N]\n"
           "                  [--data-dir PATH] [--seed N] [--verbose] [--version]\n"
           "       puzzlewick script FILE|-  [--data-dir PATH] [--seed N] [--verbose]\n"
           "       puzzlewick bench [--level N|PATH.txt] [--runs K] [--seed S] [--data-dir PATH] [--verbose]\n";
}

bool ParseCommandLine(int argc, char** argv, CommandLine& cl, std::string& error) {
    cl.game.engine.headless = false;
    cl.game.engine.dataDir = pw::SystemServices::DefaultDataFolder();
    int i = 1;
    if (argc > 1) {
        std::string first = argv[1];
        if (first == "script") {
            cl.mode = CommandLine::Mode::Script;
            if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0) {
                error = "script needs a FILE (or - for standard input) before its options";
                return false;
            }
            cl.scriptFile = argv[2];
            cl.game.engine.headless = true;
            // Scripts keep their settings in memory unless they name a folder.
            cl.game.engine.dataDir.clear();
            i = 3;
        } else if (first == "bench") {
            cl.mode = CommandLine::Mode::Bench;
            cl.game.engine.headless = true;
            cl.game.engine.dataDir.clear();
            i = 2;
        }
    }
    const CommandLine::Mode mode = cl.mode;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        // An option the chosen mode would not look at is refused rather than quietly dropped.
        auto onlyFor = [&](std::initializer_list<CommandLine::Mode> modes) {
            for (CommandLine::Mode m : modes)
                if (m == mode) return true;
            error = a + " does not apply to " + ModeName(mode);
            return false;
        };
        using Mode = CommandLine::Mode;
        std::string v;
        if (a == "--help" || a == "-h") {
            cl.mode = Mode::Help;
        } else if (a == "--version") {
            cl.mode = Mode::Version;
        } else if (a == "--headless") {
            cl.game.engine.headless = true;
        } else if (a == "--verbose") {
            cl.game.engine.verbose = true;
        } else if (a == "--level") {
            if (!onlyFor({Mode::Game, Mode::Bench}) || !value(v) || !LevelArgument(v, error)) return false;
            int n = 0;
            if (mode == Mode::Bench) cl.benchLevel = v;
            else if (ParseNumber(v, n)) cl.game.level = n;
            else cl.game.levelFile = v;
        } else if (a == "--level-file") {
            if (!onlyFor({Mode::Game}) || !value(cl.game.levelFile)) return false;
        } else if (a == "--frames") {
            if (!onlyFor({Mode::Game}) || !value(v)) return false;
            if (!ParseNumberIn<uint64_t>(v, 0, kMaxFrames, cl.frames)) {
                error = "--frames takes " + RangeText<uint64_t>(0, kMaxFrames);
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(cl.game.engine.dataDir)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, cl.game.engine.seed)) {
                error = "--seed takes " + RangeText<uint64_t>(0, std::numeric_limits<uint64_t>::max());
                return false;
            }
        } else if (a == "--runs") {
            if (!onlyFor({Mode::Bench}) || !value(v)) return false;
            if (!ParseNumberIn(v, 1, kMaxBenchRuns, cl.benchRuns)) {
                error = "--runs takes " + RangeText(1, kMaxBenchRuns);
                return false;
            }
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    return true;
}
