/*
 * Runs short scripts through a ScriptRunner and checks the status and error text that the boost
 * command leaves. Pressing Bomb or ExtraMoves with none owned arms nothing and keeps the count at
 * 0, while a boost the command cannot press ends the script with an error.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ScriptRunner.h"

namespace {

struct BoostScriptCase {
    const char* script;
    // 1 when an expectation fails, 2 when a command cannot be carried out.
    int status;
    const char* said;  // in the error stream, or "" when the script passes
};

// Scripts keep their settings in memory, so the player owns no boost at all.
TEST(ScriptBoostTest, BoostPressesTheLevelScreensButtonAndDumpShowsTheArmedBoostAndTheCounts) {
    const BoostScriptCase cases[] = {
        {"level 1\nboost Bomb\nexpect boostArmed None\nexpect boosts.Bomb 0\nexpect boosts.Random_color 0\n", 0, ""},
        {"level 1\nboost ExtraMoves\nexpect boosts.ExtraMoves 0\nexpect boostArmed None\n", 0, ""},
        {"level 1\nboost Bomb\nexpect boostArmed Bomb\n", 1, "expected boostArmed to be Bomb, it is None"},
        {"level 1\nboost ExtraTime\n", 2, "the ExtraTime button is not shown on this level"},
        {"level 1\nboost Packages\n", 2, "the level screen has no Packages button"},
        {"level 1\nboost bomb\n", 2, "boost takes a boost's name"},
        {"level 1\nboost None\n", 2, "boost takes a boost's name"},
        {"boost Bomb\n", 2, "boost needs a level"},
    };
    for (const BoostScriptCase& c : cases) {
        // New streams for each case, so one script's message cannot satisfy the next.
        std::ostringstream out, err;
        std::istringstream in(c.script);
        int status = 0;
        {
            ScriptRunner runner(out, err);
            status = runner.Run(in, "test");
        }
        EXPECT_EQ(status, c.status) << c.script << err.str();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << c.script << err.str();
    }
}

}  // namespace
