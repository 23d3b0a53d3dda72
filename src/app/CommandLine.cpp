/*
 * Turns the program's arguments into a CommandLine, or into a refusal with a message. The first
 * word may pick a mode and with it a set of defaults; one pass over the options then overwrites
 * them, checking values as it meets them. Requirements that span several options wait until that
 * pass is over, since options come in any order. A refusal can leave the CommandLine partly
 * filled, so its fields count only after a true result.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/TextParsing.h"
#include "app/bots/Bot.h"
#include "platform/ServiceConfig.h"
#include "platform/SystemServices.h"
#include "platform/sdl/RendererChoice.h"

namespace {

// These limits feed both the range checks and the RangeText in the error messages, so changing one
// here keeps the two in step.
constexpr int kMaxLevelNumber = 9999;
constexpr uint64_t kMaxFrames = 100'000'000;  // about 19 days of play at 60 frames a second
constexpr int kMaxBenchRuns = 100'000;
constexpr double kMaxThink = 60;
constexpr int kMaxJobs = 256;

const char* ModeName(CommandLine::Mode mode) {
    switch (mode) {
        case CommandLine::Mode::Script: return "script";
        case CommandLine::Mode::Bench: return "bench";
        case CommandLine::Mode::Report: return "report";
        default: return "the game";
    }
}

// A level argument is a level number when it is written as one; anything else is a path.
bool LevelArgument(const std::string& v, std::string& error) {
    int n = 0;
    // Only a plain decimal outside the range is refused: "12" and "maps/a.txt" pass, "0" and
    // "10000" do not. Whether a path exists is not looked at here.
    if (!IsPlainDecimal(v, false) || ParseNumberIn(v, 1, kMaxLevelNumber, n)) return true;
    error = "--level takes a level number, " + RangeText(1, kMaxLevelNumber) + ", or a level text PATH.txt, not " + v;
    return false;
}

// A report's --level may also name a range of level numbers, A-B with A <= B.
bool ReportLevelArgument(const std::string& v, std::string& error) {
    // Only digits before the first dash make a range. "5-8" is one, while "my-level.txt" goes on
    // as a path. A file name such as "3-up.txt" is read as a range and refused, but "./3-up.txt"
    // is a path, because "./3" is no number.
    const size_t dash = v.find('-');
    if (dash == std::string::npos || dash == 0 || !IsPlainDecimal(v.substr(0, dash), false)) return LevelArgument(v, error);
    int a = 0, b = 0;
    // Both ends must be level numbers in order: "5-5" passes as a range of one level, "8-5" is
    // refused.
    if (ParseNumberIn(v.substr(0, dash), 1, kMaxLevelNumber, a) && ParseNumberIn(v.substr(dash + 1), 1, kMaxLevelNumber, b) &&
        a <= b)
        return true;
    error = "--level " + v + ": a range is A-B, two level numbers (" + RangeText(1, kMaxLevelNumber) + ") with A <= B";
    return false;
}

// One name, or for a report a comma-separated list of names.
bool BotArgument(const std::string& v, bool list, std::string& error) {
    size_t from = 0;
    std::vector<std::string> seen;
    for (;;) {
        // Without `list` no comma is looked for, so the whole value has to be a single bot's name.
        const size_t comma = list ? v.find(',', from) : std::string::npos;
        // After a trailing comma `from` equals the length of v, where substr still works and gives
        // an empty name. "greedy," is therefore refused for its empty second name.
        const std::string name = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!IsBotName(name)) {
            std::string names;
            for (const std::string& n : BotNames()) names += (names.empty() ? "" : ", ") + n;
            error = "--bot " + v + ": " + (name.empty() ? "an empty name" : "no bot named " + name) + "; the bots are " + names;
            return false;
        }
        // The report's rows, files and chart are told apart by the bot's name.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            error = "--bot " + v + ": " + name + " is named twice";
            return false;
        }
        seen.push_back(name);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

}  // namespace

// Nothing ties this text to the parser, so an option added to ParseCommandLine has to be added
// here by hand.
std::string Usage() {
    return "usage: puzzlewick [--level N | --level-file PATH.txt] [--headless] [--frames N]\n"
           "                  [--data-dir PATH] [--seed N] [--renderer NAME] [--record FILE] [--verbose] [--version]\n"
           "                  [--server URL] [--ca-file PATH]\n"
           "       puzzlewick script FILE|-  [--data-dir PATH] [--seed N] [--record FILE] [--verbose]\n"
           "                  [--server URL] [--ca-file PATH]\n"
           "       puzzlewick check PATH...\n"
           "       puzzlewick bench [--level N|PATH.txt] [--runs K] [--bot NAME] [--think S] [--seed S]\n"
           "                  [--record FILE] [--data-dir PATH] [--verbose]\n"
           "       puzzlewick report --level N|PATH.txt|A-B [--runs K] [--jobs J] [--bot NAME[,NAME...]]\n"
           "                  [--think S] [--seed S] [--out DIR] [--verbose]\n";
}

// Expects a fresh `cl`: when the first argument is none of the three mode words, cl.mode stays as
// the caller passed it, and fields that no option names keep their values.
bool ParseCommandLine(int argc, char** argv, CommandLine& cl, std::string& error) {
    cl.game.engine.headless = false;
    cl.game.engine.dataDir = pw::SystemServices::DefaultDataFolder();
    int i = 1;
    if (argc > 1) {
        std::string first = argv[1];
        if (first == "script") {
            cl.mode = CommandLine::Mode::Script;
            // The count is tested first, so argv[2] exists when it is read. Only a leading "--"
            // marks an option, which lets the single "-" for standard input through.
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
        } else if (first == "report") {
            cl.mode = CommandLine::Mode::Report;
            cl.game.engine.headless = true;
            cl.game.engine.dataDir.clear();
            // Set before the options are read, so --runs, --bot and --think still override these
            // three.
            cl.benchRuns = 100;
            cl.bot = "greedy";
            // The pace of a person, so a clock level's clock counts as it does for a player.
            cl.think = 1.5;
            i = 2;
        }
    }
    // A copy of the starting mode, because --help and --version overwrite cl.mode in the loop. The
    // options after them are still judged by the mode the command began with.
    const CommandLine::Mode mode = cl.mode;
    // The player's standing choice of renderer; --renderer overrides it for one run.
    if (const char* renderer = std::getenv("PUZZLEWICK_RENDERER"); renderer && *renderer && mode == CommandLine::Mode::Game) {
        cl.game.renderer = renderer;
        // An empty string from RendererNameError means the name is accepted. This runs before the
        // option loop, so a bad name in the variable ends the parse even if --renderer follows.
        if (std::string bad = pw::RendererNameError(cl.game.renderer); !bad.empty()) {
            error = "PUZZLEWICK_RENDERER: " + bad;
            return false;
        }
    }
    bool sawLevel = false;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i onto the value, and the loop's own ++i then steps past it. The next argument is
        // taken whatever it looks like: "--data-dir --verbose" names a folder called "--verbose".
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
        // Neither --help nor --version ends the loop. Later arguments are still checked, so
        // "--help --bogus" is an error, and of the two options the later one decides the mode.
        if (a == "--help" || a == "-h") {
            cl.mode = Mode::Help;
        } else if (a == "--version") {
            cl.mode = Mode::Version;
        } else if (a == "--headless") {
            cl.game.engine.headless = true;
        } else if (a == "--verbose") {
            cl.game.engine.verbose = true;
        } else if (a == "--level") {
            // onlyFor comes before value here and in the branches below, so a misplaced option is
            // reported as such even when its value is missing too. Whichever call fails has
            // already set `error`.
            if (!onlyFor({Mode::Game, Mode::Bench, Mode::Report}) || !value(v)) return false;
            if (!(mode == Mode::Report ? ReportLevelArgument(v, error) : LevelArgument(v, error))) return false;
            sawLevel = true;
            int n = 0;
            // Bench and report keep the text as written, to be resolved later as RunBench does.
            // The game splits it now: "7" sets the level number, "maps/a.txt" the level file.
            if (mode == Mode::Bench || mode == Mode::Report) cl.benchLevel = v;
            else if (ParseNumber(v, n)) cl.game.level = n;
            else cl.game.levelFile = v;
        } else if (a == "--level-file") {
            if (!onlyFor({Mode::Game}) || !value(cl.game.levelFile)) return false;
        } else if (a == "--renderer") {
            if (!onlyFor({Mode::Game}) || !value(cl.game.renderer)) return false;
            if (std::string bad = pw::RendererNameError(cl.game.renderer); !bad.empty()) {
                error = "--renderer: " + bad;
                return false;
            }
        } else if (a == "--frames") {
            if (!onlyFor({Mode::Game}) || !value(v)) return false;
            // The type is spelled out because the literal 0 is an int while kMaxFrames is a
            // uint64_t.
            if (!ParseNumberIn<uint64_t>(v, 0, kMaxFrames, cl.frames)) {
                error = "--frames takes " + RangeText<uint64_t>(0, kMaxFrames);
                return false;
            }
        } else if (a == "--record") {
            if (!onlyFor({Mode::Game, Mode::Script, Mode::Bench}) || !value(cl.game.recordFile)) return false;
            if (cl.game.recordFile.empty()) {
                error = "--record needs a FILE";
                return false;
            }
        } else if (a == "--data-dir") {
            // Replaces the folder chosen at the top, which gives a script or bench a folder on
            // disk in place of the cleared default.
            if (!value(cl.game.engine.dataDir)) return false;
        } else if (a == "--server") {
            if (!onlyFor({Mode::Game, Mode::Script}) || !value(cl.game.serverAddress)) return false;
            // CleanAddress serves only as a test here: an empty result means refusal, and
            // serverAddress keeps the text as typed.
            if (pw::ServiceConfig::CleanAddress(cl.game.serverAddress).empty()) {
                error = "--server takes an http(s) address such as https://127.0.0.1:8443";
                return false;
            }
        } else if (a == "--ca-file") {
            if (!onlyFor({Mode::Game, Mode::Script}) || !value(cl.game.caFile)) return false;
            if (cl.game.caFile.empty()) {
                error = "--ca-file needs a PATH";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, cl.game.engine.seed)) {
                error = "--seed takes " + RangeText<uint64_t>(0, std::numeric_limits<uint64_t>::max());
                return false;
            }
        } else if (a == "--runs") {
            if (!onlyFor({Mode::Bench, Mode::Report}) || !value(v)) return false;
            if (!ParseNumberIn(v, 1, kMaxBenchRuns, cl.benchRuns)) {
                error = "--runs takes " + RangeText(1, kMaxBenchRuns);
                return false;
            }
        } else if (a == "--bot") {
            if (!onlyFor({Mode::Bench, Mode::Report}) || !value(v) || !BotArgument(v, mode == Mode::Report, error)) return false;
            cl.bot = v;
        } else if (a == "--think") {
            if (!onlyFor({Mode::Bench, Mode::Report}) || !value(v)) return false;
            if (!ParseNumberIn(v, 0.0, kMaxThink, cl.think)) {
                error = "--think takes " + RangeText(0.0, kMaxThink) + " (game seconds)";
                return false;
            }
        } else if (a == "--jobs") {
            if (!onlyFor({Mode::Report}) || !value(v)) return false;
            if (!ParseNumberIn(v, 1, kMaxJobs, cl.jobs)) {
                error = "--jobs takes " + RangeText(1, kMaxJobs);
                return false;
            }
        } else if (a == "--out") {
            if (!onlyFor({Mode::Report}) || !value(cl.outDir)) return false;
            if (cl.outDir.empty()) {
                error = "--out needs a folder";
                return false;
            }
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    // One file holds one game: a bench recording is of a single run (a report's slowest seed).
    if (mode == CommandLine::Mode::Bench && !cl.game.recordFile.empty() && cl.benchRuns != 1 && cl.mode == mode) {
        // Tested after the loop because --runs may follow --record. cl.mode differs from mode once
        // --help or --version was given, and then neither this rule nor the next applies, so
        // "report --help" needs no level.
        error = "--record in bench writes one game: add --runs 1";
        return false;
    }
    if (mode == CommandLine::Mode::Report && !sawLevel && cl.mode == mode) {
        error = "report needs --level N, PATH.txt or A-B";
        return false;
    }
    return true;
}
