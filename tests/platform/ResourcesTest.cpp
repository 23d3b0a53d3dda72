/*
 * Runs Resources against real files in a temporary folder and checks which file a path leads to,
 * which paths are turned away and what a failed read reports. Text gives a file's content and Json
 * a pointer to the parsed document, while File and SourceName say where a path leads. Overrides
 * are laid over the same paths and later cleared. Several tests rewrite a file between two calls,
 * so the order of writing and asking decides what they prove. Failures are read from the returned
 * value, from a reason string or from the newest log entries.
 */
#include "platform/Resources.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Log.h"

namespace pw {
namespace {

// GoogleTest builds a new fixture for each test, so a file rewritten in one test is back to the
// text below in the next.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() : resources(temp.path() / "resources") {
        temp.Write("resources/Levels/3.txt", "MODE 0 30\n");
        temp.Write("resources/Targets/Level3.json", R"({"targets":[{"type":0,"targetCount":3000}]})");
        temp.Write("resources/Both.txt", "from txt");
        temp.Write("resources/Both.json", "\"from json\"");
        temp.Write("resources/notes", "no extension");
        temp.Write("resources/Scenes/broken.json", "{\"name\": \"game\",");
        temp.Write("resources/art/item_red.svg", "<svg/>");
        // Lies beside the resources folder, so "../secret" with ".txt" added would reach a file
        // that exists.
        temp.Write("secret.txt", "outside the resources");
    }
    // Must be declared before resources, whose initialiser calls temp.path(): members are built in
    // order of declaration.
    test::TempFolder temp;
    Resources resources;
};

TEST_F(ResourcesTest, TextTriesTxtThenJsonThenThePathAsIs) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    // "Both" exists with either extension, so it shows that .txt wins. "Levels/3.txt" has no match
    // with an extension added and is found as written. "Levels" exists, but as a folder, and gives
    // nothing.
    const Case cases[] = {
        {"Levels/3", "MODE 0 30\n"},
        {"Targets/Level3", R"({"targets":[{"type":0,"targetCount":3000}]})"},
        {"Both", "from txt"},
        {"notes", "no extension"},
        {"Levels/3.txt", "MODE 0 30\n"},
        {"Levels/4", std::nullopt},
        {"Levels", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(resources.Text(c.path), c.expected) << c.path;
}

TEST_F(ResourcesTest, PathsLeavingTheFolderAreRefused) {
    // Climbing out directly, climbing out after a step inside, absolute paths, and a path that
    // ends on the resources folder itself.
    const std::string refused[] = {"../secret", "Levels/../../secret", "/etc/hostname", "Levels/..",
                                   (temp.path() / "secret").string()};
    for (const std::string& path : refused) {
        EXPECT_EQ(resources.Text(path), std::nullopt) << path;
        EXPECT_EQ(resources.Json(path), nullptr) << path;
        // For "../secret" the added ".txt" names the file that exists, so the empty result cannot
        // come from a missing file.
        EXPECT_TRUE(resources.File(path + ".txt").empty()) << path;
    }
    EXPECT_NE(Log::Recent(5).find("refused"), std::string::npos);
}

TEST_F(ResourcesTest, JsonIsParsedOnceAndCached) {
    const nlohmann::json* goals = resources.Json("Targets/Level3");
    ASSERT_NE(goals, nullptr);
    EXPECT_EQ((*goals)["targets"][0]["targetCount"], 3000);

    temp.Write("resources/Targets/Level3.json", "{}");
    // Compares addresses, not content: the file now holds "{}", so the same pointer proves that it
    // was not parsed again.
    EXPECT_EQ(resources.Json("Targets/Level3"), goals);
    EXPECT_EQ((*goals)["targets"][0]["targetCount"], 3000);
}

TEST_F(ResourcesTest, AnotherGameOfTheProcessSharesTheParsedFileUntilItIsWrittenAnew) {
    const nlohmann::json* first = resources.Json("Targets/Level3");
    ASSERT_NE(first, nullptr);
    pw::Resources again(temp.path() / "resources");
    EXPECT_EQ(again.Json("Targets/Level3"), first) << "parsed once for the whole process";

    // 45 in place of 3000 makes the file two bytes shorter, so it differs in size as well as in
    // content.
    temp.Write("resources/Targets/Level3.json", R"({"targets":[{"type":0,"targetCount":45}]})");
    pw::Resources later(temp.path() / "resources");
    const nlohmann::json* rewritten = later.Json("Targets/Level3");
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ((*rewritten)["targets"][0]["targetCount"], 45);
    // Parsing the new text must not free or overwrite the document that first points to.
    EXPECT_EQ((*first)["targets"][0]["targetCount"], 3000) << "a game already holding the old one keeps it";

    // A broken file is not shared: the next game to ask reports it again.
    temp.Write("resources/Targets/Level3.json", "{");
    pw::Resources broken(temp.path() / "resources");
    EXPECT_EQ(broken.Json("Targets/Level3"), nullptr);
    EXPECT_NE(Log::Recent(2).find("Level3.json"), std::string::npos);
}

TEST_F(ResourcesTest, MalformedJsonIsNulloptAndLogsFileAndReason) {
    EXPECT_EQ(resources.Json("Scenes/broken"), nullptr);
    const std::string recent = Log::Recent(3);
    // The broken text is 16 characters long and ends after a comma, so the parser fails at the end
    // of the input, column 17.
    EXPECT_NE(recent.find("broken.json line 1, column 17: not valid JSON"), std::string::npos) << recent;

    // A missing file also gives null, but the log names the path as it was asked for, without an
    // extension.
    EXPECT_EQ(resources.Json("Scenes/missing"), nullptr);
    EXPECT_NE(Log::Recent(1).find("Scenes/missing"), std::string::npos);
}

TEST_F(ResourcesTest, OverrideStandsInForThatExactPath) {
    resources.Override("Levels/3", "MODE 1 5\n");
    resources.Override("Targets/Level3", R"({"targets":[]})");

    EXPECT_EQ(resources.Text("Levels/3"), "MODE 1 5\n");
    // The override is keyed by "Levels/3" as written; the same file asked for with its extension
    // still comes from disk.
    EXPECT_EQ(resources.Text("Levels/3.txt"), "MODE 0 30\n");
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_TRUE((*resources.Json("Targets/Level3"))["targets"].empty());

    // A second override of the same path replaces the first, also once parsed.
    resources.Override("Targets/Level3", R"({"targets":[{"type":2}]})");
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_EQ((*resources.Json("Targets/Level3"))["targets"].size(), 1u);

    // No such file exists on disk, so an override can add a path, and its text has to parse like a
    // file's.
    resources.Override("Targets/Level9", "not json");
    EXPECT_EQ(resources.Json("Targets/Level9"), nullptr);

    resources.ClearOverrides();
    EXPECT_EQ(resources.Text("Levels/3"), "MODE 0 30\n");
    // Clearing must also drop the document parsed from the override, or the one-element array
    // without a targetCount would still be returned.
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_EQ((*resources.Json("Targets/Level3"))["targets"][0]["targetCount"], 3000);
}

TEST_F(ResourcesTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    const auto fifo = temp.path() / "resources/Levels/5.txt";
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that skipped
    // the type check would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = temp.Write("resources/Targets/Level5.json", "");
    // Resizing sets the length without writing the content: 1048576 + 1 bytes, the smallest size
    // that is refused.
    std::filesystem::resize_file(huge, kMaxResourceBytes + 1);
    const auto largest = temp.Write("largest.txt", "");
    // Exactly at the limit, which still counts as allowed.
    std::filesystem::resize_file(largest, kMaxResourceBytes);

    struct Case {
        std::filesystem::path file;
        const char* why; // empty: read
    };
    // /dev/zero has no end, so it has to be refused by its type and not by counting bytes.
    const Case cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {temp.path() / "resources/Levels", "it is a folder, not a regular file"},
        {huge, "it has 1048577 bytes, more than the 1 MiB a game file may have"},
        {temp.path() / "none.txt", "No such file or directory"},
        {largest, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto text = ReadBoundedFile(c.file, error);
        if (*c.why == '\0') {
            ASSERT_TRUE(text) << error;
            EXPECT_EQ(text->size(), kMaxResourceBytes);
        } else {
            EXPECT_FALSE(text) << c.file;
            // The whole message is compared, so a change of wording in ReadBoundedFile has to be
            // made in the cases too.
            EXPECT_EQ(error, "cannot read " + c.file.string() + ": " + c.why);
        }
    }

    // Through the resources the same files are refused with their reason, and nothing waits.
    std::string why;
    EXPECT_EQ(resources.Text("Levels/5", why), std::nullopt);
    EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
    EXPECT_EQ(resources.Json("Targets/Level5"), nullptr);
    // This Json call takes no reason string, so the reason is looked for in the log.
    EXPECT_NE(Log::Recent(1).find("more than the 1 MiB"), std::string::npos) << Log::Recent(1);
    // Cleared because it still holds the FIFO's reason. An absent file leaves it empty, which lets
    // a caller tell "not there" from "there but refused".
    why.clear();
    EXPECT_EQ(resources.Text("Levels/6", why), std::nullopt);
    EXPECT_EQ(why, "");
}

TEST_F(ResourcesTest, MessagesNameTheFileBehindAPath) {
    // The optional third argument is the name to show in messages; without it the override goes by
    // its own path, as "Levels/998" does below.
    resources.Override("Levels/999", "MODE 0\n", "/home/designer/try.txt");
    resources.Override("Levels/998", "MODE 0\n");
    EXPECT_EQ(resources.SourceName("Levels/999"), "/home/designer/try.txt");
    EXPECT_EQ(resources.SourceName("Levels/998"), "Levels/998");
    // For a file on disk the name gains the extension that was found; a path with no file behind
    // it, such as "Levels/4", comes back unchanged.
    EXPECT_EQ(resources.SourceName("Levels/3"), "Levels/3.txt");
    EXPECT_EQ(resources.SourceName("Targets/Level3"), "Targets/Level3.json");
    EXPECT_EQ(resources.SourceName("Levels/4"), "Levels/4");
}

TEST_F(ResourcesTest, FileGivesAnAbsolutePathOrNothing) {
    const auto picture = resources.File("art/item_red.svg");
    // An absolute path stays valid whatever the working directory is.
    EXPECT_TRUE(picture.is_absolute());
    EXPECT_EQ(test::TempFolder::Read(picture), "<svg/>");
    EXPECT_TRUE(resources.File("art/missing.svg").empty());
}

}  // namespace
}  // namespace pw
