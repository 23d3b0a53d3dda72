#pragma once
// Runs the real puzzlewick program the way a player's shell would, without a shell: an
// argument list, stdin from /dev/null, stdout and stderr kept apart. A run can be killed
// with SIGKILL after a while, to see what a crash leaves on the disk.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pw::test {

struct ProgramRun {
    int exitCode = -1;   // when it exited
    int killedBy = 0;    // the signal that ended it, or 0
    std::string out, err;
};

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `killAfter` zero waits for the program to end by itself; `env` is added to the program's.
inline ProgramRun RunProgram(const std::vector<std::string>& args, std::chrono::microseconds killAfter = {},
                             const std::vector<std::pair<std::string, std::string>>& env = {}) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "pw-run-" + std::to_string(::getpid()) + "-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto outFile = dir / (stem + ".out"), errFile = dir / (stem + ".err");
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(PW_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PW_PROGRAM, argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (killAfter.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + killAfter;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } else {
        waitpid(child, &status, 0);
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.killedBy = WTERMSIG(status);
    run.out = ReadWhole(outFile);
    run.err = ReadWhole(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

}  // namespace pw::test
