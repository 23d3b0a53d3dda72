// A script on the level map: `map N` taps a marker through the real pointer, and dump says
// what the map shows.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../support/ScriptRun.h"
#include "app/ScriptRunner.h"

namespace {

using pw::test::RunScript;
using pw::test::ScriptResult;

// Gives level 1 up from the pause menu, which leads to the map with level 1's play menu.
const char* kToTheMap =
    "level 1\nkey back\nwait 1\npress CanvasGlobal/MenuPause/Image/Quit\nwait 1\n"
    "press CanvasGlobal/MenuFailed/Image/Play\nwait 1\n"
    "expect state Map\nexpect map.shown true\nexpect map.character 1\n"
    "press CanvasGlobal/MenuPlay/Image/Close\nwait 1\n";

TEST(ScriptMapTest, AScriptPicksALevelOnTheMapAndPlaysIt) {
    const ScriptResult r = RunScript(std::string(kToTheMap) +
                                     // Level 2 is locked: the tap says why and opens nothing.
                                     "map 2\nexpect map.character 1\n"
                                     "map 1\nwait 1\npress CanvasGlobal/MenuPlay/Image/Play\nwait 5\n"
                                     "expect state Playing\nexpect level 1\nexpect map.shown false\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ScriptMapTest, AMapCommandWithoutAMapOrItsMarkerIsAnError) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"level 1\nmap 1\n", "test:2: map 1: the map is not shown"},
        {"map 0\n", "test:1: map takes a level number, a whole number from 1 to 9999"},
        {"level 1\nmap\n", "test:2: 'map' takes 1 value(s), not 0"},
    };
    for (const Case& c : cases) {
        const ScriptResult r = RunScript(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    const ScriptResult r = RunScript(std::string(kToTheMap) + "map 9000\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the map has no marker for level 9000"), std::string::npos) << r.err;
}

}  // namespace
