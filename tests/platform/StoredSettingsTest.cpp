/*
 * Exercises a typed key-value store that lives in an SQLite file, or in memory when it is built
 * without a folder. Tests of plain reading and writing use the memory form, while those about
 * lasting values write through one store and look through another, or through SQLite itself, so
 * that a value held only in memory cannot pass. Forked children play a killed game, other copies
 * of it and a program holding the write lock. Writes return before a blocked save is done, so the
 * lock tests wait for saveProblem to change before they judge the file.
 */
#include "platform/StoredSettings.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SettingsProcesses.h"
#include "TempFolder.h"
#include "platform/Log.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Eventually;
using test::InChild;
using test::LockHolder;
using test::Query;

// Short lock and retry waits let a test see a blocked save, and its recovery, without long delays.
// The exit wait stays generous here, and the closing test sets its own for each case.
StoredSettings::Patience Impatient() {
    StoredSettings::Patience p;
    p.lockWait = 200ms;
    p.retryPause = 20ms;
    p.exitWait = 5s;
    return p;
}

TEST(StoredSettingsTest, ValuesReadBackAsWritten) {
    StoredSettings store;
    store.SetInt("Lives", 5);
    store.SetInt("Gems", -20);
    store.SetInt("Big", INT_MAX);
    store.SetFloat("Volume", 0.1f);
    store.SetString("datauser", "{\"user_id\":7,\"name\":\"Zoë\"}");
    store.SetString("Empty", "");
    // The explicit length keeps the zero byte and the b after it; built from the literal alone,
    // the string would end after a.
    store.SetString("Binary", std::string("a\0b", 3));
    // Keys reach SQLite as bound values: quotes in them are just characters.
    store.SetInt("x'); DROP TABLE settings;--", 1);

    EXPECT_EQ(store.GetInt("Lives"), 5);
    EXPECT_EQ(store.GetInt("Gems"), -20);
    EXPECT_EQ(store.GetInt("Big"), INT_MAX);
    EXPECT_EQ(store.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(store.GetString("datauser"), "{\"user_id\":7,\"name\":\"Zoë\"}");
    // An empty string is a value and not a missing key, so the default must not replace it.
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("Binary"), std::string("a\0b", 3));
    EXPECT_EQ(store.GetInt("x'); DROP TABLE settings;--"), 1);
    // Lives is read once more to show that the key spelling out an SQL statement left the other
    // values alone.
    EXPECT_EQ(store.GetInt("Lives"), 5);
}

TEST(StoredSettingsTest, MissingKeyOrOtherTypeYieldsDefault) {
    StoredSettings store;
    store.SetString("Lives", "5");
    store.SetInt("Score1", 300);

    EXPECT_EQ(store.GetInt("Missing", 7), 7);
    EXPECT_EQ(store.GetFloat("Missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("Missing", "none"), "none");
    // A text that looks like a number is still a text.
    EXPECT_EQ(store.GetInt("Lives", 3), 3);
    // Not even an integer is converted to a float: 300 counts as absent here and the default comes
    // back.
    EXPECT_EQ(store.GetFloat("Score1", -1.f), -1.f);
    EXPECT_EQ(store.GetString("Score1", "none"), "none");
}

TEST(StoredSettingsTest, WritingAnotherTypeReplacesTheValue) {
    StoredSettings store;
    store.SetInt("Key", 3);
    store.SetString("Key", "three");
    EXPECT_EQ(store.GetString("Key"), "three");
    // A key holds one value of one type, so the earlier 3 must not come back through GetInt.
    EXPECT_EQ(store.GetInt("Key", -1), -1);

    store.SetFloat("Key", 1.5f);
    EXPECT_EQ(store.GetFloat("Key"), 1.5f);
    EXPECT_EQ(store.GetString("Key", "gone"), "gone");
}

TEST(StoredSettingsTest, DeleteKeyAndDeleteAll) {
    StoredSettings store;
    store.SetInt("Sound", 1);
    store.SetInt("Music", 1);
    store.SetString("Guest", "1");

    store.DeleteKey("Guest");
    EXPECT_FALSE(store.HasKey("Guest"));
    EXPECT_EQ(store.GetString("Guest", "absent"), "absent");
    EXPECT_TRUE(store.HasKey("Sound"));
    // Deleting an absent key has to pass without effect.
    store.DeleteKey("NeverWritten");

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("Sound"));
    EXPECT_FALSE(store.HasKey("Music"));
    // The store must still take writes after being emptied. The default 1 differs from the written
    // 0, so a lost write would show.
    store.SetInt("Sound", 0);
    EXPECT_EQ(store.GetInt("Sound", 1), 0);
}

TEST(StoredSettingsTest, ValuesSurviveReopening) {
    test::TempFolder temp;
    // Neither of the two folder levels exists yet, so the store has to create both.
    const std::string folder = (temp.path() / "data" / "puzzlewick").string();
    {
        StoredSettings store(folder);
        ASSERT_TRUE(store.persistent());
        EXPECT_EQ(fs::path(store.path()), fs::path(folder) / "settings.db");
        store.SetInt("Lives", 4);
        store.SetFloat("Volume", 0.25f);
        store.SetString("DateOfExit", "12/23/2026 03:04:05");
        store.SetInt("Deleted", 1);
        store.DeleteKey("Deleted");
    }
    StoredSettings reopened(folder);
    EXPECT_EQ(reopened.GetInt("Lives"), 4);
    EXPECT_EQ(reopened.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(reopened.GetString("DateOfExit"), "12/23/2026 03:04:05");
    EXPECT_FALSE(reopened.HasKey("Deleted"));
}

TEST(StoredSettingsTest, WriteSurvivesAKilledProcess) {
    test::TempFolder temp;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoredSettings store(temp.str());
        // Every write goes to the same key, so anything below 20 afterwards means that a later
        // write had not reached the file.
        for (int gems = 1; gems <= 20; ++gems) store.SetInt("Gems", gems);
        store.SetString("DateOfExit", "01/02/2027 10:00:00");
        // No destructor, no exit handler, no checkpoint: only what reached the file counts.
        raise(SIGKILL);
        // Runs only if the signal failed to end the child; a normal exit then fails the
        // WIFSIGNALED check in the parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    StoredSettings store(temp.str());
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.GetInt("Gems"), 20);
    EXPECT_EQ(store.GetString("DateOfExit"), "01/02/2027 10:00:00");
}

TEST(StoredSettingsTest, GarbageFileIsMovedAsideAndAFreshStoreWorks) {
    test::TempFolder temp;
    const std::string garbage = "this is not a database, just bytes a crash left behind\n";
    temp.Write("settings.db", garbage);
    // The first name is already taken, so the garbage must go to corrupt-2 without overwriting the
    // earlier file.
    temp.Write("settings.db.corrupt-1", "an earlier casualty");

    StoredSettings store(temp.str());
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(test::TempFolder::Read(temp.path() / "settings.db.corrupt-2"), garbage);
    EXPECT_EQ(test::TempFolder::Read(temp.path() / "settings.db.corrupt-1"), "an earlier casualty");
    EXPECT_NE(Log::Recent(20).find("damaged"), std::string::npos);

    store.SetInt("Lives", 5);
    EXPECT_EQ(store.GetInt("Lives"), 5);
    StoredSettings reopened(temp.str());
    EXPECT_EQ(reopened.GetInt("Lives"), 5);
    // Had the reopening rejected the fresh file, it would have been moved to this next free name.
    EXPECT_FALSE(fs::exists(temp.path() / "settings.db.corrupt-3"));
}

TEST(StoredSettingsTest, DamagedPageIsFoundAtOpen) {
    test::TempFolder temp;
    {
        StoredSettings store(temp.str());
        // The values alone take 40 x 200 = 8000 bytes, more than one 4096-byte page holds, so the
        // table has to spread over several pages.
        for (int level = 1; level <= 40; ++level)
            store.SetString("Level." + std::to_string(level), std::string(200, 'x'));
    }
    const auto file = temp.path() / "settings.db";
    // With more than three pages in the file, the noise below overwrites an existing page and does
    // not extend the file.
    ASSERT_GT(fs::file_size(file), 3 * 4096u);
    {
        // Page 1 (the schema) stays intact, so only a check of the table pages can tell.
        std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite counts pages from 1, so page 2 begins at byte 4096 and the 4096 bytes of noise
        // cover exactly that page.
        damage.seekp(4096);
        const std::string noise(4096, '\xab');
        damage.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }

    StoredSettings store(temp.str());
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(fs::exists(temp.path() / "settings.db.corrupt-1"));
    EXPECT_FALSE(store.HasKey("Level.1"));
    store.SetInt("Lives", 2);
    EXPECT_EQ(store.GetInt("Lives"), 2);
}

TEST(StoredSettingsTest, UnusableFolderFallsBackToMemory) {
    test::TempFolder temp;
    // A file where the folder should be: nothing can be created there.
    const auto blocked = temp.Write("blocked", "a file, not a folder");

    testing::internal::CaptureStderr();
    StoredSettings store(blocked.string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(said.find("progress is kept in memory for this run only"), std::string::npos) << said;
    EXPECT_NE(store.saveProblem(), "");
    // The store must not remove or overwrite what stands in its way.
    EXPECT_EQ(test::TempFolder::Read(blocked), "a file, not a folder");
    store.SetInt("Lives", 3);
    EXPECT_EQ(store.GetInt("Lives"), 3);
}

// persistent() is false here just as after a failed opening. Only the empty saveProblem tells a
// store meant for memory from one that lost its file.
TEST(StoredSettingsTest, AStoreInMemoryByChoiceHasNoProblemToReport) {
    StoredSettings store;
    store.SetInt("Lives", 3);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(store.saveProblem(), "");
}

TEST(StoredSettingsTest, ABatchReachesTheFileInOneTransaction) {
    test::TempFolder temp;
    std::string said;
    // Killed right after the first commit: had the batch taken two, only its first key would be there.
    const int code = InChild([&] {
        // Set in the child, so the store that the parent opens afterwards is not affected.
        setenv("PUZZLEWICK_TEST_KILL_AFTER_COMMIT", "1", 1);
        StoredSettings store(temp.str());
        store.Write(std::move(StoredSettings::Batch().RaiseInt("Level.004.StarsCount", 2).RaiseInt("Score4", 3100)));
        return 0;
    }, said);
    // InChild reports death by a signal as 100 plus its number, 109 for SIGKILL. A plain 0 would
    // mean the kill never came and the test proved nothing.
    ASSERT_EQ(code, 100 + SIGKILL) << said;
    StoredSettings store(temp.str());
    EXPECT_EQ(store.GetInt("Level.004.StarsCount"), 2);
    EXPECT_EQ(store.GetInt("Score4"), 3100);
}

// Raising a missing key simply stores the value. With -5 stored, raising to -7 leaves -5, since
// the comparison is signed.
TEST(StoredSettingsTest, RaiseKeepsTheLargerInteger) {
    struct Case {
        std::function<void(StoredSettings&)> before;
        int raise;
        int expected;
    } cases[] = {
        {[](StoredSettings&) {}, 300, 300},
        {[](StoredSettings& s) { s.SetInt("Best", 500); }, 300, 500},
        {[](StoredSettings& s) { s.SetInt("Best", 200); }, 300, 300},
        {[](StoredSettings& s) { s.SetInt("Best", -5); }, -7, -5},
        // A value of another type is no result to keep.
        {[](StoredSettings& s) { s.SetString("Best", "900"); }, 300, 300},
    };
    for (const Case& c : cases) {
        test::TempFolder temp;
        {
            StoredSettings store(temp.str());
            c.before(store);
            store.Write(std::move(StoredSettings::Batch().RaiseInt("Best", c.raise)));
            // The result is checked in the live store and again from the file, because the two
            // must agree on which value won.
            EXPECT_EQ(store.GetInt("Best"), c.expected) << c.raise;
        }
        EXPECT_EQ(StoredSettings(temp.str()).GetInt("Best"), c.expected) << c.raise;
    }
}

TEST(StoredSettingsTest, ABestResultIsNotLoweredByAnotherCopyOfTheGame) {
    test::TempFolder temp;
    StoredSettings first(temp.str());
    // Both stores are open before either writes. The 500 therefore has to be compared with what
    // the file holds at the time of the write, not with what the second store read at its start.
    StoredSettings second(temp.str());
    first.Write(std::move(StoredSettings::Batch().RaiseInt("Score1", 900)));
    // The second copy read the file before the first one's result and knows nothing of it.
    second.Write(std::move(StoredSettings::Batch().RaiseInt("Score1", 500)));
    EXPECT_EQ(StoredSettings(temp.str()).GetInt("Score1"), 900);
}

TEST(StoredSettingsTest, AnotherProgramsLockNeitherHoldsUpAWriteNorLosesIt) {
    test::TempFolder temp;
    const fs::path file = temp.path() / "settings.db";
    // This temporary store creates the file and its table and is closed before the lock is taken.
    StoredSettings(temp.str()).SetInt("OpenLevel", 2);
    LockHolder other(file);
    ASSERT_TRUE(other.holding);

    testing::internal::CaptureStderr();
    {
        StoredSettings store(temp.str(), Impatient());
        // Opening a file that holds our table needs no write lock.
        ASSERT_TRUE(store.persistent());
        EXPECT_EQ(store.GetInt("OpenLevel"), 2);
        // Both return while the other program still holds the lock; what they wrote is read back.
        store.SetInt("OpenLevel", 5);
        store.Write(std::move(StoredSettings::Batch().RaiseInt("Score5", 900).RaiseInt("Level.005.StarsCount", 3)));
        EXPECT_EQ(store.GetInt("OpenLevel"), 5);
        EXPECT_EQ(store.GetInt("Score5"), 900);
        // The problem appears only once a save attempt has given up on the lock, so the test polls
        // for it instead of checking at once.
        ASSERT_TRUE(Eventually([&] { return !store.saveProblem().empty(); }));
        EXPECT_NE(store.saveProblem().find("another program"), std::string::npos) << store.saveProblem();
        // A separate connection still sees the committed 2 while the store answers 5: the change
        // is waiting in memory.
        EXPECT_EQ(Query(file, "SELECT value FROM settings WHERE key = 'OpenLevel'"), "2");

        other.Release();
        // An empty problem means that the waiting changes were saved, so the file can be checked
        // straight afterwards.
        ASSERT_TRUE(Eventually([&] { return store.saveProblem().empty(); }));
        EXPECT_EQ(Query(file, "SELECT value FROM settings WHERE key = 'OpenLevel'"), "5");
    }
    // The capture ends after the store's scope, so it also holds anything said while closing.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("progress could not be saved: another program is using the settings file"), std::string::npos) << said;
    EXPECT_NE(said.find("saved again"), std::string::npos) << said;
    StoredSettings reopened(temp.str());
    EXPECT_EQ(reopened.GetInt("OpenLevel"), 5);
    EXPECT_EQ(reopened.GetInt("Score5"), 900);
    EXPECT_EQ(reopened.GetInt("Level.005.StarsCount"), 3);
}

TEST(StoredSettingsTest, ClosingWaitsForTheLockBoundedAndSaysWhatIsLost) {
    struct Case {
        std::chrono::milliseconds exitWait;
        bool releasedWhileClosing;
        // In the first case the lock is freed after about 300 ms, well within 10 s, so 7 is
        // stored. In the second it outlasts the 100 ms wait and the file keeps 1.
        int stored;
    } cases[] = {{10s, true, 7}, {100ms, false, 1}};
    for (const Case& c : cases) {
        test::TempFolder temp;
        StoredSettings(temp.str()).SetInt("Gems", 1);
        LockHolder other(temp.path() / "settings.db");
        ASSERT_TRUE(other.holding);
        StoredSettings::Patience patience = Impatient();
        // The writer is resting between attempts when the store closes.
        patience.retryPause = 60s;
        // Closing has to cut the writer's rest short: sitting out the 60 s pause would overrun
        // even the 10 s exit wait and lose the change.
        patience.exitWait = c.exitWait;
        testing::internal::CaptureStderr();
        {
            auto store = std::make_unique<StoredSettings>(temp.str(), patience);
            store->SetInt("Gems", 7);
            ASSERT_TRUE(Eventually([&] { return !store->saveProblem().empty(); }));
            std::thread release;
            if (c.releasedWhileClosing)
                release = std::thread([&] {
                    std::this_thread::sleep_for(300ms);
                    other.Release();
                });
            // The destructor blocks here while it waits for the lock, which is why the release has
            // to come from another thread.
            store.reset();
            // A thread that is still joinable when destroyed ends the whole program, so it is
            // joined before the scope closes.
            if (release.joinable()) release.join();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // Has no effect in the first case, where the thread has already released the lock.
        other.Release();
        EXPECT_EQ(StoredSettings(temp.str()).GetInt("Gems"), c.stored);
        EXPECT_EQ(said.find("change(s) of this run are lost") != std::string::npos, !c.releasedWhileClosing) << said;
    }
}

TEST(StoredSettingsTest, CopiesStartingTogetherOnAFreshFolderAllGetTheFile) {
    constexpr int kCopies = 8;
    for (int round = 0; round < 4; ++round) {
        test::TempFolder temp;
        const std::string folder = (temp.path() / "fresh").string();
        // The pipe is a starting gate: each child blocks reading it until the last write end is
        // closed, and then all go on together.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t copies[kCopies];
        for (int i = 0; i < kCopies; ++i) {
            copies[i] = fork();
            if (copies[i] == 0) {
                // A child has to close its inherited write end, or its own copy would keep the
                // read below from ever returning.
                close(go[1]);
                char any;
                (void)!read(go[0], &any, 1);
                bool fine = false;
                {
                    // The inner scope closes the store before _exit, which runs no destructors.
                    StoredSettings store(folder);
                    store.SetInt("Copy" + std::to_string(i), i);
                    fine = store.persistent() && store.saveProblem().empty();
                }
                _exit(fine ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);  // every copy starts now
        for (pid_t copy : copies) {
            int status = 0;
            waitpid(copy, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        StoredSettings store(folder);
        // The default -1 tells a lost key from the 0 that the first copy wrote.
        for (int i = 0; i < kCopies; ++i) EXPECT_EQ(store.GetInt("Copy" + std::to_string(i), -1), i) << "round " << round;
        // No copy may take a file that another is still setting up for a damaged one and move it
        // aside.
        EXPECT_FALSE(fs::exists(folder + "/settings.db.corrupt-1"));
    }
}


}  // namespace
}  // namespace pw
