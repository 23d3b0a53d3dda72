#include "app/CommandLine.h"

#include "app/TextParsing.h"
#include "platform/SystemServices.h"

std::string Usage() {
    return "usage: puzzlewick [--level N | --level-file PATH.txt] [--headless] [--frames N]\n"
           "                  [--data-dir PATH] [--seed N] [--verbose] [--version]\n"
           "       puzzlewick script FILE|-  [--data-dir PATH] [--seed N] [--verbose]\n"
           "       puzzlewick bench [--level N|PATH.txt] [--runs K] [--seed S]\n";
}

bool ParseCommandLine(int argc, char** argv, CommandLine& cl, std::string& error) {
    cl.game.engine.headless = false;
    cl.game.engine.dataDir = pw::SystemServices::DefaultDataFolder();
    int i = 1;
    if (argc > 1) {
        std::string first = argv[1];
        if (first == "script") {
            cl.mode = CommandLine::Mode::Script;
            if (argc < 3) {
                error = "script needs a FILE (or - for standard input)";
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
        std::string v;
        if (a == "--help" || a == "-h") {
            cl.mode = CommandLine::Mode::Help;
        } else if (a == "--version") {
            cl.mode = CommandLine::Mode::Version;
        } else if (a == "--headless") {
            cl.game.engine.headless = true;
        } else if (a == "--verbose") {
            cl.game.engine.verbose = true;
        } else if (a == "--level") {
            if (!value(v)) return false;
            int n = 0;
            if (cl.mode == CommandLine::Mode::Bench) {
                cl.benchLevel = v;
            } else if (ParseNumber(v, n) && n > 0) {
                cl.game.level = n;
            } else {
                cl.game.levelFile = v;
            }
        } else if (a == "--level-file") {
            if (!value(cl.game.levelFile)) return false;
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, cl.frames)) {
                error = "--frames takes a whole number";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(cl.game.engine.dataDir)) return false;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, cl.game.engine.seed)) {
                error = "--seed takes a whole number";
                return false;
            }
        } else if (a == "--runs") {
            if (!value(v) || !ParseNumber(v, cl.benchRuns) || cl.benchRuns < 1) {
                error = "--runs takes a positive number";
                return false;
            }
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    return true;
}
