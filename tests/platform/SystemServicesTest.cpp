/*
 * Checks the static calls of SystemServices one group at a time: which texts pass as mail
 * addresses, which addresses may be opened, how the local time is written and where the data
 * folder lies. Most tests walk a table of inputs and print the input of a failing row. Two things
 * they change belong to the whole process and have to be put back: the URL recorder, which its
 * test clears, and the environment variables, which a fixture saves and restores.
 */
#include "platform/SystemServices.h"

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(SystemServicesTest, MailAddressCheck) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The refused rows stay close to accepted ones, so that each pins down a rule: `example.c`
    // ends in a label of one letter, `example.c0m` has a digit there, and an underscore passes
    // before the @ but not after it.
    const Case cases[] = {
        {"player@example.com", true},
        {"first.last+tag@mail.example.co.uk", true},
        {"o'neil_99@sub-domain.example.org", true},
        {"", false},
        {"player", false},
        {"@example.com", false},
        {"player@", false},
        {"player@example", false},
        {"player@@example.com", false},
        {"a@b@example.com", false},
        {"play er@example.com", false},
        {".player@example.com", false},
        {"pla..yer@example.com", false},
        {"player.@example.com", false},
        {"player@-example.com", false},
        {"player@example-.com", false},
        {"player@example..com", false},
        {"player@example.com.", false},
        {"player@example.c", false},
        {"player@example.c0m", false},
        {"player@exa_mple.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemServices::IsMailAddress(c.text), c.valid) << c.text;
    // One character more than the 64 a mail address may have before its @; the rest is valid, so
    // only the length can cause the refusal.
    EXPECT_FALSE(SystemServices::IsMailAddress(std::string(65, 'a') + "@example.com"));
}

TEST(SystemServicesTest, OpenURLRefusesAnythingButWebAddresses) {
    // None of these may reach a launcher; true http(s) addresses are not opened here,
    // a test must not start a browser.
    for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x",
                            "mailto:player@example.com", "example.com", "http://", "https:///path",
                            "http://example.com/a b", "https://example.com/\n--help", "-http://example.com",
                            "httpx://example.com"})
        EXPECT_FALSE(SystemServices::OpenURL(url)) << url;
}

TEST(SystemServicesTest, ARecorderTakesTheBrowsersPlaceForWebAddressesOnly) {
    std::vector<std::string> opened;
    SystemServices::SetURLRecorder([&](const std::string& url) { opened.push_back(url); });
    EXPECT_TRUE(SystemServices::OpenURL("https://example.com/promo?id=3"));
    EXPECT_TRUE(SystemServices::OpenURL("HTTP://example.com"));
    EXPECT_FALSE(SystemServices::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(SystemServices::OpenURL("https://example.com/a b"));
    // The recorder holds `opened` by reference, so it has to go before the vector does. The checks
    // above are EXPECT_, which carry on after a failure, so this line is still reached.
    SystemServices::SetURLRecorder({});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/promo?id=3", "HTTP://example.com"}));
}

TEST(SystemServicesTest, LocalNowTextFormat) {
    const std::string text = SystemServices::LocalNowText();
    // Only the shape can be checked, as the time differs in each run; regex_match wants the whole
    // text to fit, with nothing before or after.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << text;
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
            else saved.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }
    // An empty optional means the variable was unset, which is not the same as set to an empty
    // text. The values are copies because setenv may invalidate what getenv returned.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DataFolderTest, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/xdg", "/srv/xdg/puzzlewick"},
        {nullptr, "/home/player/.local/share/puzzlewick"},
        {"", "/home/player/.local/share/puzzlewick"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative/dir", "/home/player/.local/share/puzzlewick"},
    };
    setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        // The rows share one environment, so the unset row has to remove what the row before it
        // set.
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(SystemServices::DefaultDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace pw
