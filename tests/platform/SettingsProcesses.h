#pragma once
// What the store's tests need of the world outside the process: another program holding
// the file's write lock, a look at the file through SQLite itself, and a child process (as
// another user, where it matters) whose exit code and stderr the test reads.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TempFolder.h"

namespace pw::test {

namespace fs = std::filesystem;

// Waits (bounded) for something another thread or process brings about.
inline bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Another program holding the store's write lock until it is told to let go: a child
// process with its own SQLite connection inside an open write transaction.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        int locked[2], release[2];
        if (pipe(locked) != 0 || pipe(release) != 0) return;
        child = fork();
        if (child == 0) {
            close(locked[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                          ? '1'
                          : '0';
            (void)!write(locked[1], &ok, 1);
            char any;
            (void)!read(release[0], &any, 1);  // returns when the parent closes its end
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        char ok = '0';
        (void)!read(locked[0], &ok, 1);
        close(locked[0]);
        holding = ok == '1';
        releaseEnd = release[1];
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (releaseEnd < 0) return;
        close(releaseEnd);
        releaseEnd = -1;
        waitpid(child, nullptr, 0);
    }
    bool holding = false;

private:
    pid_t child = -1;
    int releaseEnd = -1;
};

inline std::string Query(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, sql, [](void* into, int, char** values, char**) {
            *static_cast<std::string*>(into) += values[0] ? values[0] : "NULL";
            return 0;
        }, &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

inline void Execute(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Runs `body` in a child process whose stderr goes to a file; with `asOtherUser`, as "nobody"
// when the test runs as root (a root process may write any file, so a read-only file would
// not be). The child's exit code is body's result, and `stderrText` what it said.
inline int InChild(const std::function<int()>& body, std::string& stderrText, bool asOtherUser = false) {
    char pattern[] = "/tmp/pw-stderr-XXXXXX";
    const int out = mkstemp(pattern);
    if (out < 0) return -1;
    fchmod(out, 0666);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 2);
        if (asOtherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(out);
    stderrText = test::TempFolder::Read(pattern);
    unlink(pattern);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace pw::test
