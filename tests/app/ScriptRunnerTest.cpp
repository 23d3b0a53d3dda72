#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "level/LevelManager.h"

namespace {

struct ScriptResult {
    int status;
    std::string out, err;
};

ScriptResult RunScript(const std::string& script) {
    std::ostringstream out, err;
    std::istringstream in(script);
    int status = 0;
    {
        ScriptRunner runner(out, err);
        status = runner.Run(in, "test");
    }
    return {status, out.str(), err.str()};
}

TEST(ScriptRunnerTest, TheBackKeyPausesALevelAndThePauseMenuPlaysOn) {
    ScriptResult r = RunScript("level 2\nkey back\nwait 1\nexpect state Pause\ndump\n"
                               "press CanvasGlobal/MenuPause/Image/Play\nexpect state Playing\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"state\":\"Pause\""), std::string::npos) << r.out;
}

TEST(ScriptRunnerTest, ThePauseEndsWithTheBackKeyOrWithTheNextLevel) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"the back key twice", "level 1\nkey back\nwait 1\nexpect state Pause\nkey back\nwait 1\nexpect state Playing\n"},
        // The second press lands while the menu is still popping in.
        {"the back key twice at once", "level 1\nkey back\nkey back\nwait 1\nexpect state Playing\n"},
        {"another level", "level 1\nkey back\nwait 1\nexpect state Pause\nlevel 2\nexpect level 2\n"},
        {"the game scene again", "level 2\nkey back\nwait 1\nexpect state Pause\nscene game\nwait 5\nexpect state Playing\n"},
    };
    for (const Case& c : cases) {
        ScriptResult r = RunScript(c.script);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    }
}

TEST(ScriptRunnerTest, TheClockRunsAgainOnceThePauseEnds) {
    // Pause, play on with the back key, and the clock counts down from where it stood.
    ScriptResult r = RunScript("level 1\nkey back\nwait 1\ndump\nwait 5\ndump\nkey back\nwait 5\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> left;
    for (size_t at = r.out.find("\"timeleft\":"); at != std::string::npos; at = r.out.find("\"timeleft\":", at + 1))
        left.push_back(std::stod(r.out.substr(at + 11)));
    ASSERT_EQ(left.size(), 3u) << r.out;
    EXPECT_DOUBLE_EQ(left[0], left[1]) << "paused";
    EXPECT_NEAR(left[1] - left[2], 5, 0.5) << "playing again";
}

TEST(ScriptRunnerTest, ABoardWrittenByScriptReadsBackFromTheDump) {
    ScriptResult r = RunScript(
        "level 1\n"
        "board\n"
        "0 1 2 3 0 1 2 3 0\n1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n. 1 2h 3 0 1 2 3 0\n"
        "1 2 3 0 1 2 3 0 1\n2 3 0 1 2 3 0 1 2\n3 0 1 2 3 0 1 2 3\n0 1 2 3 0 1 2 3 0\n"
        "expect board.0.1.color 1\n"
        "expect board.4.2.color 2\n"
        "expect board.4.2.kind 2\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ScriptRunnerTest, PressingAButtonThatIsNotShownIsAnError) {
    ScriptResult r = RunScript("level 1\npress CanvasGlobal/MenuComplete/Image/Next\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("test:2:"), std::string::npos) << r.err;
}

}  // namespace
