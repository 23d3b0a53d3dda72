// The player's progress across runs of the real program: which level a plain start opens,
// what a designer's level leaves behind, and a result won while another program holds the
// settings file.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "platform/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using pw::test::RunProgram;

struct ProgressTest : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("pw-progress-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(data); }
    void TearDown() override { fs::remove_all(data); }
    std::string dir() const { return data.string(); }
};

TEST_F(ProgressTest, OnlyALevelThatLoadedIsTheOneAPlainStartOpens) {
    std::ofstream(data / "try.txt") << "MODE 0\nSIZE 5/5\nLIMIT 1/30\nSTARS 100/200/300\n"
                                       "11 11 11 11 11\n11 11 11 11 11\n11 11 00 11 11\n11 11 11 11 11\n11 11 11 11 11\n";
    std::ofstream(data / "try.json") << R"({ "targets": [ { "type": 0, "icon": "score", "color": 0, "targetCount": 100 } ] })";
    std::ofstream(data / "bad.txt") << "MODE 0\nSIZE 5\n";
    std::ofstream(data / "bad.json") << R"({ "targets": [] })";
    struct Case {
        std::string level;
        int status;
    } cases[] = {{"77", 1}, {(data / "try.txt").string(), 0}, {(data / "bad.txt").string(), 1}};
    for (const Case& c : cases) {
        const std::string folder = (data / "store").string();
        fs::remove_all(folder);
        ASSERT_EQ(RunProgram({"--headless", "--level", "3", "--frames", "5", "--data-dir", folder}).exitCode, 0);
        const auto other = RunProgram({"--headless", "--level", c.level, "--frames", "60", "--data-dir", folder});
        EXPECT_EQ(other.exitCode, c.status) << c.level << "\n" << other.out << other.err;
        const auto plain = RunProgram({"--headless", "--frames", "5", "--data-dir", folder});
        EXPECT_EQ(plain.exitCode, 0) << c.level << "\n" << plain.err;
        EXPECT_EQ(plain.out.rfind("level 3:", 0), 0u) << c.level << "\n" << plain.out;
    }
}

TEST_F(ProgressTest, AWindowedStartSaysOnStderrWhenItsLevelDoesNotLoad) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display to open a window on";
    // The X and GL libraries keep allocations to the end (see support/NoLeakCheck.cpp).
    const auto run = RunProgram({"--level", "99", "--frames", "30", "--data-dir", dir()}, {},
                                {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    if (run.err.find("no window can be opened") != std::string::npos) GTEST_SKIP() << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("puzzlewick: level 99 did not load"), std::string::npos) << run.err;
}

TEST_F(ProgressTest, AWinWhileAnotherProgramHoldsTheFileIsStoredOnceItLetsGo) {
    ASSERT_EQ(RunProgram({"--headless", "--level", "1", "--frames", "5", "--data-dir", dir()}).exitCode, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Held longer than a copy of the game used to wait before dropping a write (and then
    // playing the level it read back); let go while the game plays or waits to close.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto run = RunProgram({"--headless", "--level", "2", "--seed", "3", "--data-dir", dir()});
    letGo.join();
    sqlite3_close(other);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const size_t at = run.out.find("played by the bot: score ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const int score = std::atoi(run.out.c_str() + at + 25);
    ASSERT_GT(score, 0) << run.out;

    pw::StoredSettings store(dir());
    EXPECT_EQ(store.GetInt("OpenLevel"), 2);
    EXPECT_EQ(store.GetInt("Score2"), score);
    EXPECT_FALSE(store.HasKey("Score1"));
}

}  // namespace
