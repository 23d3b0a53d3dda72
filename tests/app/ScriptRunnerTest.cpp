#include <gtest/gtest.h>

#include <sstream>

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
