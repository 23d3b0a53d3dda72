/*
 * Splits the tasks among forked processes and collects their results as text lines over one pipe
 * per worker. A worker plays its tasks in turn and sends an R line for each, or an E line with the
 * reason, after which it stops. The parent polls the pipes, cuts what arrives into lines and files
 * each record under its task index, so the order of arrival does not matter. It reads until every
 * pipe has ended, then reaps the workers and decides whether the whole set succeeded.
 */
#include "app/report/ReportWorkers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/bots/Bot.h"

namespace {

// A write to a pipe may take only part of the text or be interrupted by a signal, so it goes on
// from `done` until all is sent.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One run in a fresh game, so no run inherits anything of the one before.
bool PlayTask(const CommandLine& cl, const ReportLevel& level, const std::string& botName, const ReportTask& task,
              RunRecord& record, std::string& why) {
    // A copy, since the command line's options serve every run; only the seed differs. The bot
    // gets the same seed below.
    GameOptions options = cl.game;
    options.engine.seed = task.seed;
    GameApp app(options);
    int number = level.number;
    if (!level.file.empty() && !app.UseLevelFile(level.file, number, why)) return false;
    std::unique_ptr<Bot> bot = MakeBot(botName, BotContext{&cl.game, number, level.file, task.seed}, why);
    if (!bot) return false;
    if (!PlayRun(app, number, *bot, cl.think, record)) {
        why = "level " + level.name + " did not load";
        return false;
    }
    record.seed = task.seed;
    return true;
}

// Plays every `step`-th task from `first` and never returns. With 3 workers and 8 tasks, worker 1
// plays tasks 1, 4 and 7, so the shares are disjoint and need no coordination.
[[noreturn]] void Work(const CommandLine& cl, const std::vector<ReportLevel>& levels, const std::vector<std::string>& bots,
                       const std::vector<ReportTask>& tasks, size_t first, size_t step, int fd) {
    int status = 0;
    for (size_t i = first; i < tasks.size(); i += step) {
        RunRecord r;
        std::string why;
        std::string line;
        if (PlayTask(cl, levels[tasks[i].level], bots[tasks[i].bot], tasks[i], r, why)) {
            line = RecordLine(i, r);
        } else {
            // The parent splits at line ends, so a reason of several lines would lose all but its
            // first.
            for (char& c : why)
                if (c == '\n') c = ' ';
            line = "E " + why + "\n";
            status = 1;
        }
        // Ends after the first failed task, or when the parent can no longer be written to.
        if (!WriteAll(fd, line) || status != 0) break;
    }
    ::close(fd);
    // The parent owns stdout and the files; nothing of the copy's own shutdown concerns it.
    ::_exit(status);
}

}  // namespace

// The fields must stay in the order ParseRecordLine reads them. Flags travel as 0 or 1, and times
// keep six decimals, so they come back rounded.
std::string RecordLine(size_t task, const RunRecord& r) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "R %zu %" PRIu64 " %d %d %d %d %d %d %d %d %d %d %d %d %.6f %.6f %.6f %.6f %" PRIu64 " %" PRIu64 "\n",
                  task, r.seed, r.level, r.finished ? 1 : 0, r.score, r.stars, r.moves, r.star1, r.star2, r.star3, r.limit,
                  r.timeLimit ? 1 : 0, r.goalsReached ? 1 : 0, r.reshuffles, r.gameSeconds, r.clockUsed, r.simulated, r.cpuSeconds,
                  r.frames, r.cascadeSteps);
    return buffer;
}

// On false, `task` and `r` may already be partly filled, so the caller must not use them.
bool ParseRecordLine(const std::string& line, size_t& task, RunRecord& r) {
    std::istringstream in(line);
    std::string tag;
    int finished = 0, timeLimit = 0, goals = 0;
    in >> tag >> task >> r.seed >> r.level >> finished >> r.score >> r.stars >> r.moves >> r.star1 >> r.star2 >> r.star3 >>
        r.limit >> timeLimit >> goals >> r.reshuffles >> r.gameSeconds >> r.clockUsed >> r.simulated >> r.cpuSeconds >> r.frames >>
        r.cascadeSteps;
    if (!in || tag != "R") return false;
    // Not sent in the line: a worker writes an R line only for a run that PlayTask completed.
    r.loaded = true;
    r.finished = finished != 0;
    r.timeLimit = timeLimit != 0;
    r.goalsReached = goals != 0;
    return true;
}

bool PlayTasks(const CommandLine& cl, const std::vector<ReportLevel>& levels, const std::vector<std::string>& bots,
               const std::vector<ReportTask>& tasks, int jobs, std::vector<RunRecord>& records, std::string& why) {
    records.assign(tasks.size(), RunRecord{});
    // Tells a record that arrived from a default one, and keeps a task from being counted twice.
    std::vector<bool> got(tasks.size(), false);
    // No more workers than tasks, but at least one: 8 jobs for 3 tasks make 3 workers. With no
    // tasks the single worker closes its pipe at once and the loop below ends.
    const size_t workers = std::max<size_t>(1, std::min(static_cast<size_t>(jobs), tasks.size()));
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> pool(workers);
    // fork copies unwritten stdio buffers too; flushed first, that text cannot be printed again by
    // a worker.
    std::fflush(stdout);
    std::fflush(stderr);
    for (size_t w = 0; w < workers; ++w) {
        int ends[2];
        if (::pipe(ends) != 0) {
            why = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            why = std::string("cannot start a worker: ") + std::strerror(errno);
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        if (pid == 0) {
            ::close(ends[0]);
            // The copy inherits the read ends of the workers started before it. Held open here,
            // they would keep those pipes alive after the parent is gone.
            for (size_t k = 0; k < w; ++k) ::close(pool[k].fd);
            Work(cl, levels, bots, tasks, w, workers, ends[1]);
        }
        ::close(ends[1]);
        // The parent's write end is closed by now, before the next fork, so no later worker
        // inherits it. The pipe then ends exactly when its own worker closes it or dies.
        pool[w] = {pid, ends[0], {}};
    }

    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    std::string failure;
    // Rewrites one line on stderr by way of the carriage return. After 10 of 40 runs in 20 s it
    // shows 20 / 10 * 30 = 60 s left; once all are in, spaces cover that part.
    auto progress = [&] {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The pace so far is a fair guess at the rest: enough for a designer to know whether to wait.
        const double left = done > 0 ? wall / static_cast<double>(done) * static_cast<double>(tasks.size() - done) : 0;
        std::fprintf(stderr, "\rreport: %zu of %zu runs, %zu workers, %.1f s", done, tasks.size(), workers, wall);
        if (done > 0 && done < tasks.size()) std::fprintf(stderr, ", about %.0f s left ", left);
        else std::fprintf(stderr, "%*s", 20, "");
        std::fflush(stderr);
    };
    progress();
    size_t open = workers;
    // Waits for the pipes to end, not for the count of records, so a worker that dies early cannot
    // keep the loop waiting for its runs.
    while (open > 0) {
        std::vector<pollfd> fds;
        for (const Worker& w : pool)
            if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
        // The timeout of half a second keeps the progress line moving while no worker has anything
        // to say.
        if (::poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) break;
        for (Worker& w : pool) {
            if (w.fd < 0) continue;
            // Any event counts, not just POLLIN: a hang-up without data must also lead to the read
            // that finds the end.
            bool readable = false;
            for (const pollfd& p : fds)
                if (p.fd == w.fd && p.revents != 0) readable = true;
            if (!readable) continue;
            char buffer[4096];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                --open;
                continue;
            }
            // A read may stop in the middle of a line, so the rest waits in `pending` for the next
            // one; several lines in one read are all handled here.
            w.pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
                const std::string line = w.pending.substr(0, end);
                w.pending.erase(0, end + 1);
                size_t task = 0;
                RunRecord r;
                if (line.rfind("E ", 0) == 0) {
                    // The first reason to arrive is kept; the other workers still play to their
                    // end.
                    if (failure.empty()) failure = line.substr(2);
                } else if (ParseRecordLine(line, task, r) && task < tasks.size() && !got[task]) {
                    records[task] = r;
                    got[task] = true;
                    ++done;
                }
            }
        }
        progress();
    }
    std::fprintf(stderr, "\n");

    // Waiting also reaps each worker. One that reported a failure exits with status 1; only death
    // by a signal counts as a crash.
    bool crashed = false;
    for (const Worker& w : pool) {
        int status = 0;
        if (::waitpid(w.pid, &status, 0) == w.pid && WIFSIGNALED(status)) crashed = true;
    }
    // Goes first because a failed worker also leaves runs missing, and its own reason says more
    // than their number.
    if (!failure.empty()) {
        why = failure;
        return false;
    }
    if (done < tasks.size()) {
        why = std::to_string(tasks.size() - done) + " of " + std::to_string(tasks.size()) + " runs did not come back" +
              (crashed ? " (a worker crashed)" : "");
        return false;
    }
    return true;
}
