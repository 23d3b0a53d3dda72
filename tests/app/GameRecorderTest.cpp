#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/TempFolder.h"
#include "ProgramRun.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "core/SaveKeys.h"
#include "platform/Engine.h"

namespace {

using pw::test::ReadWhole;
using pw::test::RunProgram;

// The commands of a recording, without the `at` lines and comments.
std::vector<std::string> Moves(const std::string& recording) {
    std::vector<std::string> moves;
    std::istringstream in(recording);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("swap ", 0) == 0 || line.rfind("tap ", 0) == 0 || line.rfind("boost ", 0) == 0) moves.push_back(line);
    return moves;
}

TEST(GameRecorderTest, ABotsHeadlessGamePlaysBackToTheSameBoardAndScore) {
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "bot.txt").string();
    const pw::test::ProgramRun played = RunProgram({"--headless", "--level", "1", "--seed", "11", "--record", file});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    const std::string recording = ReadWhole(file);
    std::smatch score;
    ASSERT_TRUE(std::regex_search(played.out, score, std::regex("score (\\d+), moves (\\d+)"))) << played.out;
    EXPECT_NE(recording.find("seed 11\nlevel 1\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nexpect state Win\nexpect score " + score[1].str() + "\nexpect moveID " + score[2].str() + "\n"),
              std::string::npos)
        << played.out << recording;
    EXPECT_GE(Moves(recording).size(), static_cast<size_t>(std::stoi(score[2].str()))) << recording;
    EXPECT_NE(recording.find("\nexpect board [["), std::string::npos) << recording;

    // The replay checks itself: its last lines expect the board and score the bot left.
    const pw::test::ProgramRun replay = RunProgram({"script", file});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
}

TEST(GameRecorderTest, AWindowGamePlaysBackFrameForFrame) {
    // Under a display this is a real window (whose X and GL libraries keep a few allocations
    // the leak check cannot name); without one the game runs its frames headless.
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "window.txt").string();
    const pw::test::ProgramRun played =
        RunProgram({"--level", "2", "--frames", "300", "--seed", "4", "--data-dir", temp.path().string(), "--record", file},
                   {}, {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const pw::test::ProgramRun replay = RunProgram({"script", file});
    EXPECT_EQ(replay.exitCode, 0) << replay.err << ReadWhole(file);
    EXPECT_NE(ReadWhole(file).find("at 5.000000\n# the recorded game stopped here, like this:\nexpect state Playing\n"), std::string::npos) << ReadWhole(file);
}

// A report names its slowest run by seed; bench plays that run again and records it. The
// look-ahead bot plays its tries on a second game in the same process, and only the moves of
// the game being recorded may reach the file.
TEST(GameRecorderTest, EachBotsBenchRunPlaysBackToTheSameBoardAndScore) {
    pw::test::TempFolder temp;
    for (const char* bot : {"first", "random", "greedy", "lookahead"}) {
        SCOPED_TRACE(bot);
        const std::string file = (temp.path() / (std::string(bot) + ".txt")).string();
        const pw::test::ProgramRun played =
            RunProgram({"bench", "--level", "1", "--seed", "5", "--runs", "1", "--bot", bot, "--think", "1.5", "--record", file});
        ASSERT_EQ(played.exitCode, 0) << played.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(played.out, m, std::regex("score (\\d+), moves (\\d+)"))) << played.out;
        const std::string recording = ReadWhole(file);
        EXPECT_EQ(Moves(recording).size(), static_cast<size_t>(std::stoi(m[2].str()))) << recording;
        EXPECT_NE(recording.find("\nexpect score " + m[1].str() + "\n"), std::string::npos) << recording;
        const pw::test::ProgramRun replay = RunProgram({"script", file});
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
    }
    const pw::test::ProgramRun many = RunProgram({"bench", "--record", (temp.path() / "many.txt").string()});
    EXPECT_EQ(many.exitCode, 2);
    EXPECT_NE(many.err.find("--record in bench writes one game: add --runs 1"), std::string::npos) << many.err;
}

void RunScript(const GameOptions& options, const std::string& script, int expected) {
    std::ostringstream out, err;
    std::istringstream in(script);
    ScriptRunner runner(out, err, options);
    EXPECT_EQ(runner.Run(in, "script"), expected) << script << err.str();
}

TEST(GameRecorderTest, BoostsTapsAndRefusedSwapsOfAScriptedGamePlayBackTheSame) {
    pw::test::TempFolder recorded, replayed;
    GameOptions options;
    options.engine.dataDir = recorded.path().string();
    {
        GameApp owner(options);
        owner.engine().settings().SetInt(SaveKeys::BoostCount(BoostType::Bomb), 2);
        owner.engine().settings().SetInt(SaveKeys::BoostCount(BoostType::Random_color), 1);
        owner.engine().settings().SetInt(SaveKeys::BoostCount(BoostType::ExtraMoves), 1);
    }
    // The replay's player owns what the recorded one did before playing.
    std::filesystem::copy(recorded.path(), replayed.path(), std::filesystem::copy_options::recursive |
                                                                std::filesystem::copy_options::overwrite_existing);

    const std::string file = (recorded.path() / "scripted.txt").string();
    options.recordFile = file;
    RunScript(options,
        "seed 3\nlevel 3\nboost Bomb\ntap 4 4\nsettle\nboost Random_color\ntap 2 6\nsettle\nboost ExtraMoves\n"
        "swap 0 0 right\nsettle\nswap 8 8 up\nsettle\nwait 2\n",
        0);
    const std::string recording = ReadWhole(file);
    EXPECT_EQ(Moves(recording), (std::vector<std::string>{"boost Bomb", "tap 4 4", "boost Random_color", "tap 2 6",
                                                          "boost ExtraMoves", "swap 0 0 right", "swap 8 8 up"}))
        << recording;

    GameOptions replay;
    replay.engine.dataDir = replayed.path().string();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    RunScript(replay, text.str(), 0);
}

// A player in a window meets the start screen first: the level Play starts goes through the
// menus, not the command line, and must be recorded all the same.
TEST(GameRecorderTest, ALevelTheStartScreensPlayStartsIsRecordedAndPlaysBack) {
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "menus.txt").string();
    GameOptions options;
    options.engine.seed = 8;
    options.recordFile = file;
    RunScript(options, "scene main\npress Canvas/Trial\nwait 4\nswap 3 3 right\nsettle\nswap 4 5 up\nsettle\nwait 1\n", 0);
    const std::string recording = ReadWhole(file);
    EXPECT_NE(recording.find("\nseed 8\nlevel 1\nat "), std::string::npos) << recording;
    EXPECT_EQ(Moves(recording), (std::vector<std::string>{"swap 3 3 right", "swap 4 5 up"})) << recording;
    std::istringstream in(recording);
    GameOptions replay;
    std::ostringstream out, err;
    ScriptRunner runner(out, err, replay);
    EXPECT_EQ(runner.Run(in, "menus.txt"), 0) << err.str() << recording;
}

// Levels picked on the map begin in a "game" scene that is already up: the first after the
// start screen's Map opened it there, the second after the first was given up. Each must get
// its own seed and clock in the recording, or the replay's boards and times drift.
TEST(GameRecorderTest, LevelsPickedOnTheMapAreRecordedAndPlayBack) {
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "map.txt").string();
    GameOptions options;
    options.engine.seed = 8;
    options.recordFile = file;
    RunScript(options,
              "scene main\npress Canvas/Map\nwait 3\nmap 1\nwait 2\npress CanvasGlobal/MenuPlay/Image/Play\nwait 4\n"
              "swap 3 3 right\nsettle\nkey back\nwait 1\npress CanvasGlobal/MenuPause/Image/Quit\nwait 1\n"
              "press CanvasGlobal/MenuFailed/Image/Play\nwait 2\npress CanvasGlobal/MenuPlay/Image/Play\nwait 4\n"
              "swap 4 5 up\nsettle\nwait 1\n",
              0);
    const std::string recording = ReadWhole(file);
    EXPECT_NE(recording.find("\nseed 9\nlevel 1\nat "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nseed 10\nlevel 1\nat "), std::string::npos) << recording;
    EXPECT_EQ(Moves(recording), (std::vector<std::string>{"swap 3 3 right", "swap 4 5 up"})) << recording;
    std::istringstream in(recording);
    GameOptions replay;
    std::ostringstream out, err;
    ScriptRunner runner(out, err, replay);
    EXPECT_EQ(runner.Run(in, "map.txt"), 0) << err.str() << recording;
}

struct AtCase {
    const char* script;
    int status;
    const char* said;
};

TEST(GameRecorderTest, AtWaitsForwardToAGameTimeAndSaysWhenItIsPast) {
    const AtCase cases[] = {
        {"level 1\nat 3\nat 3\nat 3.5\n", 0, ""},
        {"level 1\nwait 4\nat 2\n", 2, "script:3: at 2: the level is already "},
        {"at 1\n", 2, "script:1: at needs a level (start one with 'level N')"},
        {"level 1\nat -1\n", 2, "script:2: at takes the game seconds since the level started, a decimal number from 0 to 3600"},
        {"level 1\nat 1e3\n", 2, "script:2: at takes"},
        {"level 1\nat\n", 2, "script:2: 'at' takes 1 value(s), not 0"},
    };
    for (const AtCase& c : cases) {
        std::ostringstream out, err;
        std::istringstream in(c.script);
        int status = 0;
        {
            ScriptRunner runner(out, err);
            status = runner.Run(in, "script");
        }
        EXPECT_EQ(status, c.status) << c.script << err.str();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << c.script << err.str();
    }
}

TEST(GameRecorderTest, ARecordingThatCannotBeWrittenStopsBeforePlay) {
    const pw::test::ProgramRun run = RunProgram({"--headless", "--frames", "10", "--record", "/nonexistent/folder/rec.txt"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("cannot write the recording /nonexistent/folder/rec.txt"), std::string::npos) << run.err;
}

}  // namespace
