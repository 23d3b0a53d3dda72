// The program's command line, one argument a line. Reading it must end in a mode or a
// reason, whatever the arguments; nothing is started.

#include <cstdint>

#include "FuzzSupport.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = fuzz::Lines(fuzz::Text(data, size));
    args.insert(args.begin(), "puzzlewick");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    CommandLine cl;
    std::string error;
    const bool read = ParseCommandLine(static_cast<int>(args.size()), argv.data(), cl, error);
    fuzz::Require(read || !error.empty(), "a command line is refused without a reason");
    return 0;
}
