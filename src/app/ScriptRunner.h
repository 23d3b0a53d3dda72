#pragma once
// Runs the real game headless from a script of one command a line (see README). Each
// command finishes before the next starts; errors name the line. It is the interface for
// tests, bots, level designers and benchmarks.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"

class ScriptRunner {
public:
    // `options` are the command line's (data folder, seed, verbose); the script's own
    // `seed` and `data-dir` commands override them.
    ScriptRunner(std::ostream& out, std::ostream& err, GameOptions options = {});
    ~ScriptRunner();

    // 0 when every command ran and every expectation held; 1 on a failed expectation;
    // 2 on a malformed command or a game that could not do what was asked.
    int Run(std::istream& script, const std::string& sourceName);
    // One command; false after reporting a problem (exit code in `status`).
    bool RunLine(const std::string& line, int lineNumber);

    // The dump as a JSON object (state, score, limit, stars, moveID, goals, board).
    nlohmann::json Dump();
    GameApp* app() { return game.get(); }
    int status = 0;

private:
    GameApp& Game();
    bool Fail(int line, const std::string& why, int code = 2);
    bool WaitForState(double maxSeconds);
    bool Expect(const std::vector<std::string>& words, const std::string& line, int lineNumber);

    std::ostream& out;
    std::ostream& err;
    std::unique_ptr<GameApp> game;
    GameOptions options;
    std::string source;
    std::istream* input = nullptr;
    int currentLine = 0;
};
