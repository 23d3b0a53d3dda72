// Kills the real program with SIGKILL at random moments and right after its n-th commit to
// the data folder (the level start writes one, a won level one more), and checks after every
// run that settings.db opens, passes the full integrity check and holds every result a run
// reported. PUZZLEWICK_DURABILITY_KILLS sets how many kills (a handful by default);
// PUZZLEWICK_DURABILITY_SEED repeats a sequence that failed.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "ProgramRun.h"
#include "platform/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using pw::test::ProgramRun;
using pw::test::RunProgram;

struct Result {
    int score = 0;
    int stars = 0;
};

// The bot's report of a won level, when the run got as far as printing it.
bool Reported(const ProgramRun& run, Result& result) {
    const size_t at = run.out.find("played by the bot: score ");
    if (at == std::string::npos) return false;
    return std::sscanf(run.out.c_str() + at, "played by the bot: score %d, moves %*d, stars %d", &result.score,
                       &result.stars) == 2;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Opened for writing, as the next start would: a killed run's WAL is recovered first.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        verdict.clear();
        sqlite3_exec(db, "PRAGMA integrity_check", [](void* into, int, char** values, char**) {
            *static_cast<std::string*>(into) += values[0] ? values[0] : "NULL";
            return 0;
        }, &verdict, nullptr);
    }
    sqlite3_close(db);
    return verdict;
}

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

TEST(DurabilityTest, KilledRunsNeverDamageTheSettingsNorLoseAReportedResult) {
    const int kills = FromEnvironment("PUZZLEWICK_DURABILITY_KILLS", 5);
    const unsigned seed = static_cast<unsigned>(FromEnvironment("PUZZLEWICK_DURABILITY_SEED", static_cast<int>(std::random_device{}() >> 1)));
    std::mt19937 rng(seed);
    const fs::path folder = fs::temp_directory_path() / ("pw-durability-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string dir = folder.string();

    std::map<int, Result> best;  // per level, the best result any run reported
    std::set<int> asked;         // every level a run was started on
    double runSeconds = 1.5;     // how long a whole run takes here, refined as runs complete
    int killed = 0, killedAfterCommit = 0, completed = 0;
    for (int run = 0; killed < kills; ++run) {
        const int level = 1 + static_cast<int>(rng() % 3);
        const std::vector<std::string> args{"--headless", "--level", std::to_string(level), "--seed",
                                            std::to_string(rng() % 1000), "--data-dir", dir};
        const std::string context = "seed " + std::to_string(seed) + ", run " + std::to_string(run);
        // Every third run completes, so there are results to lose; the others are killed.
        const int way = run % 3;
        const int afterCommit = 1 + static_cast<int>(rng() % 2);
        const auto started = std::chrono::steady_clock::now();
        ProgramRun result;
        if (way == 0) {
            result = RunProgram(args);
        } else if (way == 1) {
            result = RunProgram(args, {}, {{"PUZZLEWICK_TEST_KILL_AFTER_COMMIT", std::to_string(afterCommit)}});
        } else {
            std::uniform_int_distribution<long> moment(0, static_cast<long>(runSeconds * 1.2e6));
            result = RunProgram(args, std::chrono::microseconds(moment(rng)));
        }
        asked.insert(level);
        if (result.killedBy == SIGKILL) {
            ++killed;
            if (way == 1) ++killedAfterCommit;
        } else {
            ASSERT_EQ(result.exitCode, 0) << context << "\n" << result.out << result.err;
            ++completed;
            runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
        if (Result reported; Reported(result, reported)) {
            best[level].score = std::max(best[level].score, reported.score);
            best[level].stars = std::max(best[level].stars, reported.stars);
        }

        ASSERT_EQ(IntegrityCheck(folder / "settings.db"), "ok") << context;
        for (const auto& entry : fs::directory_iterator(folder))
            ASSERT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << context;
        pw::StoredSettings store(dir);
        ASSERT_TRUE(store.persistent()) << context;
        ASSERT_EQ(store.saveProblem(), "") << context;
        for (const auto& [number, result] : best) {
            char stars[32];
            std::snprintf(stars, sizeof stars, "Level.%03d.StarsCount", number);
            ASSERT_GE(store.GetInt("Score" + std::to_string(number)), result.score) << context << ", level " << number;
            ASSERT_GE(store.GetInt(stars), result.stars) << context << ", level " << number;
        }
        const int open = store.GetInt("OpenLevel");
        ASSERT_TRUE(open == 0 || asked.count(open)) << context << ": OpenLevel " << open;
        // Killed right after its first commit, the level start: that commit is on the disk.
        if (way == 1 && afterCommit == 1 && result.killedBy == SIGKILL) {
            ASSERT_EQ(open, level) << context;
        }
    }
    fs::remove_all(folder);
    std::printf("%d kills (%d right after a commit, %d at random moments), %d completed runs (seed %u)\n", killed,
                killedAfterCommit, killed - killedAfterCommit, completed, seed);
}

}  // namespace
