/*
 * Checks the masking of secrets in text, the list of recent lines and the log file. Redact is a
 * plain function on text and is tested with a table of cases. The rest goes through Log's static
 * state, which all tests of the process share, so LogTest resets the file and the level after each
 * test. Tests that read the file call Close first, so that all lines have been written out.
 */
#include "platform/Log.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace pw {
namespace {

struct RedactCase {
    const char* text;
    const char* expected;
};

class RedactTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactTest, MasksSecretValuesOnly) {
    EXPECT_EQ(Log::Redact(GetParam().text), GetParam().expected);
}

// Names match whole and in any case, so Token is masked and passcode is not. A form value ends at
// & or a space, which keeps "HTTP/1.1", and may itself contain =. In JSON an escaped quote does
// not end the value, a bare number is replaced by a quoted mask so that the text stays valid JSON,
// and a value without its closing quote is masked to the end.
INSTANTIATE_TEST_SUITE_P(
    FormAndJson, RedactTest,
    ::testing::Values(
        RedactCase{"a=1&password=x", "a=1&password=***"},
        RedactCase{"password=x&a=1", "password=***&a=1"},
        RedactCase{"user=bob&pass=hunter%262&otp=123456", "user=bob&pass=***&otp=***"},
        RedactCase{"grant=pw&access_token=abc.def==&code=9", "grant=pw&access_token=***&code=***"},
        RedactCase{"secret=s&refresh_token=r&Token=T", "secret=***&refresh_token=***&Token=***"},
        RedactCase{"GET /api/puzzlewick/verify?code=77 HTTP/1.1", "GET /api/puzzlewick/verify?code=*** HTTP/1.1"},
        // Names that merely contain a secret word are not secrets.
        RedactCase{"passcode=1&compass=2&zipcode=3", "passcode=1&compass=2&zipcode=3"},
        RedactCase{"password=", "password="},
        RedactCase{"{\"token\":\"x\"}", "{\"token\":\"***\"}"},
        RedactCase{"{\"user\":\"bob\", \"password\" : \"p\\\"w\", \"ok\":1}",
                   "{\"user\":\"bob\", \"password\" : \"***\", \"ok\":1}"},
        RedactCase{"{\"otp\":123456,\"ok\":true}", "{\"otp\":\"***\",\"ok\":true}"},
        RedactCase{"{\"data\":{\"access_token\":\"abc\",\"user_id\":7}}",
                   "{\"data\":{\"access_token\":\"***\",\"user_id\":7}}"},
        // "token" as a value, not as a field name.
        RedactCase{"{\"name\":\"token\",\"value\":\"x\"}", "{\"name\":\"token\",\"value\":\"x\"}"},
        RedactCase{"{\"body\":\"user=a&password=b\"}", "{\"body\":\"user=a&password=***\"}"},
        RedactCase{"{\"token\":\"unterminated", "{\"token\":\"***\""},
        RedactCase{"", ""}));

class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        Log::Close();
        // One test raises the level to Warning; without this reset, later tests would lose their
        // info and debug lines.
        Log::SetMinimumLevel(LogLevel::Debug);
    }
};

TEST_F(LogTest, RecentListsTheLatestLinesInOrder) {
    Log::Info("recent-first");
    Log::Warning("recent-second");
    Log::Error("recent-third");

    // Asking for two lines gives the latest two, oldest first, so the first message must be gone.
    const std::string lastTwo = Log::Recent(2);
    EXPECT_EQ(lastTwo.find("recent-first"), std::string::npos);
    const size_t second = lastTwo.find("[warning] recent-second");
    const size_t third = lastTwo.find("[error] recent-third");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(second, third);
}

TEST_F(LogTest, RecentIsBounded) {
    test::TempFolder temp;
    Log::OpenFile(temp.str());  // keeps the flood off stderr
    for (int i = 0; i < 3000; ++i) Log::Debug("flood " + std::to_string(i));
    // Far more lines are asked for than were written, so only the log's own bound can make the
    // result shorter than 3000.
    const std::string all = Log::Recent(100000);
    const auto lines = std::count(all.begin(), all.end(), '\n');
    EXPECT_LT(lines, 3000);
    EXPECT_GT(lines, 0);
    EXPECT_NE(all.find("flood 2999\n"), std::string::npos);
    EXPECT_EQ(all.find("flood 0\n"), std::string::npos);
}

TEST_F(LogTest, LinesBelowTheMinimumAreDropped) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("quiet-info");
    Log::Warning("loud-warning");
    // Earlier tests may have left lines among these five, so the messages here use words that no
    // other test logs.
    const std::string recent = Log::Recent(5);
    EXPECT_EQ(recent.find("quiet-info"), std::string::npos);
    EXPECT_NE(recent.find("loud-warning"), std::string::npos);
}

TEST_F(LogTest, ConcurrentWritersLeaveWholeLinesInTheFile) {
    test::TempFolder temp;
    Log::OpenFile(temp.str());
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Log::Info("writer " + std::to_string(t) + " line " + std::to_string(i) + " end");
        });
    // All writers have to end before the log is closed, or their last lines would be missing from
    // the file.
    for (auto& writer : writers) writer.join();
    Log::Close();

    std::istringstream file(test::TempFolder::Read(temp.path() / "puzzlewick.log"));
    int whole = 0;
    for (std::string line; std::getline(file, line);) {
        // Skips lines in the file that did not come from the writers.
        if (line.find("] writer ") == std::string::npos) continue;
        EXPECT_TRUE(line.ends_with(" end")) << line;
        ++whole;
    }
    // Lines run together would lower this count even where the last one ends well, so the total of
    // 4 * 200 = 800 is checked as well.
    EXPECT_EQ(whole, kThreads * kLines);
}

TEST_F(LogTest, OpenFileAppends) {
    test::TempFolder temp;
    temp.Write("puzzlewick.log", "from an earlier run\n");
    Log::OpenFile(temp.str());
    Log::Info("from this run");
    Log::Close();

    const std::string text = test::TempFolder::Read(temp.path() / "puzzlewick.log");
    // The old text must still come first: opening the file may neither empty it nor write over its
    // start.
    EXPECT_TRUE(text.starts_with("from an earlier run\n"));
    EXPECT_NE(text.find("[info] from this run"), std::string::npos);
}

}  // namespace
}  // namespace pw
