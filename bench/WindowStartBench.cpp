// What starting the game in a window costs, measured on the real program: the time from
// exec to the first presented frame (ten starts, with a sound device and without one), and
// the peak memory of a window that draws 600 frames, for each renderer. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench/window_start_bench
// The program tells the moment of its first frame when PUZZLEWICK_FIRST_FRAME is set.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Run {
    bool ok = false;
    double firstFrameMs = -1;  // exec to the first presented frame
    long peakKb = 0;           // the child's peak resident memory
    std::string err;
};

Run Start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
          const std::filesystem::path& errFile) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        for (const auto& [name, value] : env)
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(PW_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PW_PROGRAM, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
    run.peakKb = usage.ru_maxrss;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string mark = "first frame at ";
    if (const size_t at = run.err.find(mark); at != std::string::npos) {
        const long long ns = std::atoll(run.err.c_str() + at + mark.size());
        const long long t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        run.firstFrameMs = static_cast<double>(ns - t0) / 1e6;
    }
    return run;
}

struct StartCase {
    const char* label;
    const char* audioDriver;  // empty: SDL's own choice, as on a player's machine
    std::vector<double> times;
    std::string failure;
};

// Ten starts of each case, taken in turns, so a machine that grows busier meanwhile weighs
// on every case alike.
void FirstFrames(std::vector<StartCase>& cases, const std::filesystem::path& data, const std::filesystem::path& errFile) {
    for (int i = 0; i < 10; ++i)
        for (StartCase& c : cases) {
            if (!c.failure.empty()) continue;
            const Run r = Start({"--level", "1", "--frames", "1", "--data-dir", data.string()},
                                {{"PUZZLEWICK_FIRST_FRAME", "1"}, {"SDL_AUDIODRIVER", c.audioDriver}}, errFile);
            if (!r.ok || r.firstFrameMs < 0) c.failure = r.err.empty() ? "no first frame" : r.err;
            else c.times.push_back(r.firstFrameMs);
        }
    for (StartCase& c : cases) {
        if (!c.failure.empty()) {
            std::printf("%-40s failed: %s\n", c.label, c.failure.c_str());
            continue;
        }
        std::sort(c.times.begin(), c.times.end());
        std::printf("%-40s min %6.1f  median %6.1f  max %6.1f ms\n", c.label, c.times.front(),
                    (c.times[4] + c.times[5]) / 2, c.times.back());
    }
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-start-bench-" + std::to_string(getpid()));
    const std::filesystem::path data = dir / "data", errFile = dir / "stderr.txt";
    std::filesystem::create_directories(data);
    // One start first, so every measured one finds the settings file made.
    Start({"--level", "1", "--frames", "1", "--data-dir", data.string()}, {{"SDL_AUDIODRIVER", "dummy"}}, errFile);

    std::printf("exec to the first presented frame, 10 starts:\n");
    // A driver that finds no card, or none at all, is what a machine without sound meets:
    // the open fails. Left to SDL, it tries the sound servers first (absent ones fail fast).
    std::vector<StartCase> cases{{"  with a sound device (dummy)", "dummy", {}, {}},
                                 {"  without a sound device (alsa, no card)", "alsa", {}, {}},
                                 {"  without any audio driver", "no_such_driver", {}, {}},
                                 {"  SDL's own choice of driver", "", {}, {}}};
    FirstFrames(cases, data, errFile);

    std::printf("peak resident memory over 600 frames of level 1:\n");
    for (const char* renderer : {"auto", "software", "opengl"}) {
        const Run r = Start({"--level", "1", "--frames", "600", "--data-dir", data.string(), "--renderer", renderer},
                            {{"SDL_AUDIODRIVER", "dummy"}}, errFile);
        if (!r.ok) std::printf("  %-10s failed: %s\n", renderer, r.err.c_str());
        else std::printf("  %-10s %6.1f MB\n", renderer, static_cast<double>(r.peakKb) / 1024);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
