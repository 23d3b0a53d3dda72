// The settings file as the store finds it at start: damaged in ways only the full check sees,
// another program's, read-only, or with journals that will not follow it aside.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "SettingsProcesses.h"
#include "TempFolder.h"
#include "platform/StoredSettings.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using test::Execute;
using test::InChild;
using test::Query;

TEST(SettingsFileTest, KeysOutOfOrderAreFoundAtOpen) {
    test::TempFolder temp;
    const fs::path file = temp.path() / "settings.db";
    {
        StoredSettings store(temp.str());
        store.SetInt("Alpha", 1);
        store.SetInt("Bravo", 2);
        store.SetInt("Charlie", 3);
    }
    {
        // Renaming the first key in place puts it after the others: every page still parses.
        std::string bytes = test::TempFolder::Read(file);
        // The name has to occur exactly once: with a second copy in the file, the replacement
        // might change the wrong one and leave the keys in order.
        const size_t at = bytes.find("Alpha");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(bytes.find("Alpha", at + 1), std::string::npos);
        // Both names are five bytes long, so no length or offset in the page changes. Only the
        // order breaks: Zulu_ now stands before Bravo and Charlie.
        bytes.replace(at, 5, "Zulu_");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // SQLite's quick check passes this file, so a store that relied on it alone would open the
    // file as sound.
    ASSERT_EQ(Query(file, "PRAGMA quick_check"), "ok");

    testing::internal::CaptureStderr();
    StoredSettings store(temp.str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(fs::exists(temp.path() / "settings.db.corrupt-1"));
    EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
    EXPECT_NE(said.find("settings.db.corrupt-1"), std::string::npos) << said;
    // The fresh file starts empty: even keys the damage did not touch are not carried over.
    EXPECT_FALSE(store.HasKey("Bravo"));
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
}

// The first schema has a table with the right name but other columns, the second has no settings
// table at all. Neither file is damaged, so the store has to judge by the schema and not just by
// SQLite's checks.
TEST(SettingsFileTest, AFileOfAnotherProgramIsMovedAside) {
    const char* schemas[] = {
        "CREATE TABLE settings(name TEXT PRIMARY KEY, val); INSERT INTO settings VALUES('Lives', 5)",
        "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 10)",
    };
    for (const char* schema : schemas) {
        test::TempFolder temp;
        Execute(temp.path() / "settings.db", schema);
        testing::internal::CaptureStderr();
        StoredSettings store(temp.str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store.persistent()) << schema;
        EXPECT_NE(said.find("is not a Puzzlewick settings file"), std::string::npos) << said;
        // The other program's file is kept whole beside the fresh one.
        EXPECT_NE(Query(temp.path() / "settings.db.corrupt-1", "SELECT count(*) FROM sqlite_schema"), "0") << schema;
        store.SetInt("Lives", 2);
        // A second store reads the file while the first is still open. It must find 2, not the 5
        // that the other program kept under the same name.
        EXPECT_EQ(StoredSettings(temp.str()).GetInt("Lives"), 2) << schema;
    }
}

TEST(SettingsFileTest, AReadOnlyFileIsReadAndLeftUntouched) {
    struct Case {
        const char* what;
        // SQLite puts its journal files beside the database, so a folder that refuses new files is
        // a case of its own even when the file is read-only in both.
        mode_t folderMode;
    } cases[] = {{"in a writable folder", 0777}, {"in a read-only folder", 0555}};
    for (const Case& c : cases) {
        test::TempFolder temp;
        const fs::path folder = temp.path() / "data";
        {
            StoredSettings store(folder.string());
            store.SetInt("Lives", 4);
            store.SetString("DateOfExit", "01/02/2027 10:00:00");
        }
        const fs::path file = folder / "settings.db";
        const std::string before = test::TempFolder::Read(file);
        // The child may run as another user, who needs search permission on the outer folder to
        // reach the data at all.
        chmod(temp.path().c_str(), 0755);
        chmod(file.c_str(), 0444);
        chmod(folder.c_str(), c.folderMode);

        std::string said;
        const int code = InChild([&] {
            StoredSettings store(folder.string());
            // Each failed check sets its own bit, so the exit code tells which ones failed: 5 is 1
            // + 4, a wrong Lives and a wrong report about saving.
            int wrong = 0;
            if (store.GetInt("Lives") != 4) wrong |= 1;
            if (store.GetString("DateOfExit") != "01/02/2027 10:00:00") wrong |= 2;
            if (store.persistent() || store.saveProblem().find("read-only") == std::string::npos) wrong |= 4;
            // A write is still accepted and read back within this run, although the file's bytes
            // must not change.
            store.SetInt("Lives", 9);
            if (store.GetInt("Lives") != 9) wrong |= 8;
            return wrong;
        }, said, true);
        // The folder becomes writable again because an ordinary user cannot delete files from a
        // 0555 folder afterwards.
        chmod(folder.c_str(), 0755);
        // InChild exits with 90 when it cannot change user. The bits above add up to 15 at most,
        // so the two cannot be confused.
        ASSERT_NE(code, 90) << "cannot drop root's rights";
        EXPECT_EQ(code, 0) << c.what << "\n" << said;
        EXPECT_NE(said.find("is read-only"), std::string::npos) << c.what << "\n" << said;
        EXPECT_EQ(test::TempFolder::Read(file), before) << c.what;
        EXPECT_FALSE(fs::exists(folder / "settings.db.corrupt-1")) << c.what;
    }
}

TEST(SettingsFileTest, TheSearchForAFreeNameIsBounded) {
    test::TempFolder temp;
    temp.Write("settings.db", "garbage, not a database");
    // All names from 1 to 100 are taken, so the store must give up instead of going on to 101. It
    // then leaves the garbage where it is and runs without a file.
    for (int n = 1; n <= 100; ++n) temp.Write("settings.db.corrupt-" + std::to_string(n), "older garbage");

    testing::internal::CaptureStderr();
    StoredSettings store(temp.str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.persistent());
    EXPECT_NE(said.find("cannot be moved aside"), std::string::npos) << said;
    EXPECT_EQ(test::TempFolder::Read(temp.path() / "settings.db"), "garbage, not a database");
    EXPECT_FALSE(fs::exists(temp.path() / "settings.db.corrupt-101"));
}

TEST(SettingsFileTest, TheJournalGoesAsideWithItsDamagedDatabase) {
    test::TempFolder temp;
    temp.Write("settings.db", "garbage, not a database");
    // SQLite finds these two files by the database's name. Left in place, the old journal would
    // lie beside a fresh database it does not belong to.
    temp.Write("settings.db-wal", "the damaged file's journal");
    temp.Write("settings.db-shm", "its shared memory");
    {
        StoredSettings store(temp.str());
        EXPECT_TRUE(store.persistent());
        store.SetInt("Lives", 1);
    }
    EXPECT_EQ(test::TempFolder::Read(temp.path() / "settings.db.corrupt-1-wal"), "the damaged file's journal");
    // The shared-memory file is scratch that SQLite rewrites on every open; it only must not stay.
    EXPECT_TRUE(fs::exists(temp.path() / "settings.db.corrupt-1-shm"));
    EXPECT_EQ(StoredSettings(temp.str()).GetInt("Lives"), 1);
}

TEST(SettingsFileTest, AJournalThatCannotFollowItsDatabaseKeepsAFreshFileFromBeingMade) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a journal the player cannot move";
    test::TempFolder temp;
    // In a sticky folder only a file's owner may move it: the player owns the database,
    // not the journal beside it.
    const fs::path folder = temp.path() / "data";
    fs::create_directories(folder);
    chmod(temp.path().c_str(), 0755);
    chmod(folder.c_str(), 01777);
    const fs::path file = temp.Write("data/settings.db", "garbage, not a database");
    temp.Write("data/settings.db-wal", "a journal of root's");
    // 65534 is the user InChild switches to, so the child may rename the database but not root's
    // journal.
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);

    // The first start moves the database aside and then fails on the journal. The second finds a
    // journal with no database and must not create one either, hence the different message.
    for (int start = 1; start <= 2; ++start) {
        std::string said;
        const int code = InChild([&] {
            StoredSettings store(folder.string());
            // The result is turned round: 0, the passing code, means the store did not take up a
            // file.
            return store.persistent() ? 1 : 0;
        }, said, true);
        EXPECT_EQ(code, 0) << "start " << start << "\n" << said;
        EXPECT_FALSE(fs::exists(file)) << "start " << start;
        EXPECT_EQ(test::TempFolder::Read(folder / "settings.db-wal"), "a journal of root's");
        EXPECT_NE(said.find(start == 1 ? "cannot be moved aside" : "has no database"), std::string::npos) << said;
    }
    // The second start must leave the copy set aside by the first as it was.
    EXPECT_EQ(test::TempFolder::Read(folder / "settings.db.corrupt-1"), "garbage, not a database");
}

}  // namespace
}  // namespace pw
