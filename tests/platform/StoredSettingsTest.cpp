#include "platform/StoredSettings.h"

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Log.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

TEST(StoredSettingsTest, ValuesReadBackAsWritten) {
    StoredSettings store;
    store.SetInt("Lives", 5);
    store.SetInt("Gems", -20);
    store.SetInt("Big", INT_MAX);
    store.SetFloat("Volume", 0.1f);
    store.SetString("datauser", "{\"user_id\":7,\"name\":\"Zoë\"}");
    store.SetString("Empty", "");
    store.SetString("Binary", std::string("a\0b", 3));
    // Keys reach SQLite as bound values: quotes in them are just characters.
    store.SetInt("x'); DROP TABLE settings;--", 1);

    EXPECT_EQ(store.GetInt("Lives"), 5);
    EXPECT_EQ(store.GetInt("Gems"), -20);
    EXPECT_EQ(store.GetInt("Big"), INT_MAX);
    EXPECT_EQ(store.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(store.GetString("datauser"), "{\"user_id\":7,\"name\":\"Zoë\"}");
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "default"), "");
    EXPECT_EQ(store.GetString("Binary"), std::string("a\0b", 3));
    EXPECT_EQ(store.GetInt("x'); DROP TABLE settings;--"), 1);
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
    EXPECT_EQ(store.GetFloat("Score1", -1.f), -1.f);
    EXPECT_EQ(store.GetString("Score1", "none"), "none");
}

TEST(StoredSettingsTest, WritingAnotherTypeReplacesTheValue) {
    StoredSettings store;
    store.SetInt("Key", 3);
    store.SetString("Key", "three");
    EXPECT_EQ(store.GetString("Key"), "three");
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
    store.DeleteKey("NeverWritten");

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("Sound"));
    EXPECT_FALSE(store.HasKey("Music"));
    store.SetInt("Sound", 0);
    EXPECT_EQ(store.GetInt("Sound", 1), 0);
}

TEST(StoredSettingsTest, ValuesSurviveReopening) {
    test::TempFolder temp;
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
        for (int gems = 1; gems <= 20; ++gems) store.SetInt("Gems", gems);
        store.SetString("DateOfExit", "01/02/2027 10:00:00");
        // No destructor, no exit handler, no checkpoint: only what reached the file counts.
        raise(SIGKILL);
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
    EXPECT_FALSE(fs::exists(temp.path() / "settings.db.corrupt-3"));
}

TEST(StoredSettingsTest, DamagedPageIsFoundAtOpen) {
    test::TempFolder temp;
    {
        StoredSettings store(temp.str());
        for (int level = 1; level <= 40; ++level)
            store.SetString("Level." + std::to_string(level), std::string(200, 'x'));
    }
    const auto file = temp.path() / "settings.db";
    ASSERT_GT(fs::file_size(file), 3 * 4096u);
    {
        // Page 1 (the schema) stays intact, so only a check of the table pages can tell.
        std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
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

    StoredSettings store(blocked.string());
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(test::TempFolder::Read(blocked), "a file, not a folder");
    store.SetInt("Lives", 3);
    EXPECT_EQ(store.GetInt("Lives"), 3);
}

}  // namespace
}  // namespace pw
