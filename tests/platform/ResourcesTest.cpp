#include "platform/Resources.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Log.h"

namespace pw {
namespace {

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
        temp.Write("secret.txt", "outside the resources");
    }
    test::TempFolder temp;
    Resources resources;
};

TEST_F(ResourcesTest, TextTriesTxtThenJsonThenThePathAsIs) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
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
    const std::string refused[] = {"../secret", "Levels/../../secret", "/etc/hostname", "Levels/..",
                                   (temp.path() / "secret").string()};
    for (const std::string& path : refused) {
        EXPECT_EQ(resources.Text(path), std::nullopt) << path;
        EXPECT_EQ(resources.Json(path), nullptr) << path;
        EXPECT_TRUE(resources.File(path + ".txt").empty()) << path;
    }
    EXPECT_NE(Log::Recent(5).find("refused"), std::string::npos);
}

TEST_F(ResourcesTest, JsonIsParsedOnceAndCached) {
    const nlohmann::json* goals = resources.Json("Targets/Level3");
    ASSERT_NE(goals, nullptr);
    EXPECT_EQ((*goals)["targets"][0]["targetCount"], 3000);

    temp.Write("resources/Targets/Level3.json", "{}");
    EXPECT_EQ(resources.Json("Targets/Level3"), goals);
    EXPECT_EQ((*goals)["targets"][0]["targetCount"], 3000);
}

TEST_F(ResourcesTest, MalformedJsonIsNulloptAndLogsFileAndReason) {
    EXPECT_EQ(resources.Json("Scenes/broken"), nullptr);
    const std::string recent = Log::Recent(3);
    EXPECT_NE(recent.find("broken.json"), std::string::npos) << recent;
    EXPECT_NE(recent.find("parse error"), std::string::npos) << recent;

    EXPECT_EQ(resources.Json("Scenes/missing"), nullptr);
    EXPECT_NE(Log::Recent(1).find("Scenes/missing"), std::string::npos);
}

TEST_F(ResourcesTest, OverrideStandsInForThatExactPath) {
    resources.Override("Levels/3", "MODE 1 5\n");
    resources.Override("Targets/Level3", R"({"targets":[]})");

    EXPECT_EQ(resources.Text("Levels/3"), "MODE 1 5\n");
    EXPECT_EQ(resources.Text("Levels/3.txt"), "MODE 0 30\n");
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_TRUE((*resources.Json("Targets/Level3"))["targets"].empty());

    // A second override of the same path replaces the first, also once parsed.
    resources.Override("Targets/Level3", R"({"targets":[{"type":2}]})");
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_EQ((*resources.Json("Targets/Level3"))["targets"].size(), 1u);

    resources.Override("Targets/Level9", "not json");
    EXPECT_EQ(resources.Json("Targets/Level9"), nullptr);

    resources.ClearOverrides();
    EXPECT_EQ(resources.Text("Levels/3"), "MODE 0 30\n");
    ASSERT_NE(resources.Json("Targets/Level3"), nullptr);
    EXPECT_EQ((*resources.Json("Targets/Level3"))["targets"][0]["targetCount"], 3000);
}

TEST_F(ResourcesTest, FileGivesAnAbsolutePathOrNothing) {
    const auto picture = resources.File("art/item_red.svg");
    EXPECT_TRUE(picture.is_absolute());
    EXPECT_EQ(test::TempFolder::Read(picture), "<svg/>");
    EXPECT_TRUE(resources.File("art/missing.svg").empty());
}

}  // namespace
}  // namespace pw
