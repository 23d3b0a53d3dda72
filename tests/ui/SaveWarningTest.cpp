/*
 * Starts level 1 with no data folder, with one still to be created and with a path taken by a
 * plain file, and checks that the save warning shows only for the last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameScene.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"

namespace {

struct SaveWarningTest : ::testing::Test {
    // The process id keeps test runs at the same time out of each other's folder.
    std::filesystem::path temp = std::filesystem::temp_directory_path() / ("pw-savewarning-" + std::to_string(::getpid()));
    void TearDown() override { std::filesystem::remove_all(temp); }
};

TEST_F(SaveWarningTest, TheLevelScreenSaysWhenProgressIsNotBeingSaved) {
    std::filesystem::create_directories(temp);
    // A file where the data folder should be: the store can keep nothing.
    const auto blocked = temp / "blocked";
    // The temporary stream closes at the end of the statement, so the file exists before the
    // engine starts.
    std::ofstream(blocked) << "a file, not a folder";
    struct Case {
        std::string dataDir;
        bool shown;
    } cases[] = {{"", false}, {(temp / "data").string(), false}, {blocked.string(), true}};
    for (const Case& c : cases) {
        pw::EngineOptions options;
        options.dataDir = c.dataDir;
        GameScene app(options);
        app.StartLevel(1);
        app.engine().Advance(0.5);
        pw::GameObject* label = app.engine().world().FindPath("CanvasGlobal/SaveWarning");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->activeInHierarchy(), c.shown) << c.dataDir;
        // Compared in the hidden cases too, so the label cannot keep an outdated reason.
        EXPECT_EQ(label->Find("Reason")->GetComponent<pw::Text>()->text, app.engine().settings().saveProblem()) << c.dataDir;
        if (c.shown) {
            EXPECT_EQ(app.engine().settings().saveProblem(), "the settings file cannot be used");
        }
    }
}

}  // namespace
