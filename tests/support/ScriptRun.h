#pragma once
// A script run in this process, as `puzzlewick script` runs one: its exit status and what it
// wrote. For test programs that link the program's library.

#include <sstream>
#include <string>

#include "app/ScriptRunner.h"

namespace pw::test {

struct ScriptResult {
    int status;
    std::string out, err;
};

inline ScriptResult RunScript(const std::string& script) {
    std::ostringstream out, err;
    std::istringstream in(script);
    int status = 0;
    {
        ScriptRunner runner(out, err);
        status = runner.Run(in, "test");
    }
    return {status, out.str(), err.str()};
}

}  // namespace pw::test
