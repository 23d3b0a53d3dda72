// The real puzzlewick-server program: its command line, its first start on an empty data
// folder (the CA it writes and prints), HTTPS that verifies against that CA, and a clean
// stop on SIGTERM.

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Whoever calls Start must hand this to Finish, which reaps the process and closes the pipe. Both
// fields stay at -1 if no pipe could be made.
struct Running {
    pid_t pid = -1;
    int output = -1;  // the program's standard error
};

Running Start(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Both output streams go into the one pipe, so the reader finds a message whichever stream
        // the program chose.
        dup2(pipeFds[1], STDERR_FILENO);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        // execv wants an array of char pointers ending in a null one. The strings belong to args,
        // which lives until the program is replaced.
        std::vector<char*> argv{const_cast<char*>(PW_SERVER_PROGRAM)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(PW_SERVER_PROGRAM, argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffered output that the
        // child inherited from the test process.
        _exit(127);
    }
    // While the parent held a write end, reading would never reach the end of the output, even
    // after the program had stopped.
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Reads the output until a line matches, or the program ends: the line and its groups,
// or nothing.
std::vector<std::string> ReadUntil(int fd, const std::regex& wanted, std::string& seen) {
    char buffer[4096];
    while (true) {
        std::string::size_type nl;
        // One read may bring several lines, or half of one. What follows the match stays in seen
        // for the next call, so calls on the same program must share that string.
        while ((nl = seen.find('\n')) != std::string::npos) {
            std::string line = seen.substr(0, nl);
            // Lines that do not match are dropped for good, so callers must ask for lines in the
            // order the program prints them.
            seen.erase(0, nl + 1);
            std::smatch match;
            if (std::regex_search(line, match, wanted)) {
                // The whole line comes first and the groups after it, so a pattern with one group
                // gives two strings.
                std::vector<std::string> found{line};
                for (size_t i = 1; i < match.size(); ++i) found.push_back(match[i]);
                return found;
            }
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        // The program closed its output, or the read failed. A last line without a line break is
        // not looked at.
        if (n <= 0) return {};
        seen.append(buffer, size_t(n));
    }
}

int Finish(Running& running) {
    int status = 0;
    // Waits for as long as the program runs, so callers first stop it or know that it ends by
    // itself.
    waitpid(running.pid, &status, 0);
    close(running.output);
    // Death by a signal gives -1, which sets it apart from every exit code the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ServerProgram, TheCommandLineSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Requests for information exit with 0, wrong usage with 2. The second listen address has a
    // port above 65535, and the last case asks for the hooks on an address that is not loopback.
    const Case cases[] = {
        {{"--help"}, 0, "usage: puzzlewick-server"},
        {{"--version"}, 0, "puzzlewick-server "},
        {{}, 2, "--data-dir is required"},
        {{"--data-dir", "/tmp/x", "--listen", "127.0.0.1"}, 2, "HOST:PORT"},
        {{"--data-dir", "/tmp/x", "--listen", "127.0.0.1:70000"}, 2, "port"},
        {{"--data-dir", "/tmp/x", "--seed", "-1"}, 2, "--seed"},
        {{"--data-dir", "/tmp/x", "--latest-version", "1.2"}, 2, "three numbers"},
        {{"--data-dir", "/tmp/x", "--cert", "c.pem"}, 2, "go together"},
        {{"--data-dir", "/tmp/x", "--frobnicate"}, 2, "unknown argument --frobnicate"},
        {{"--data-dir", "/tmp/x", "--listen", "0.0.0.0:8443", "--test-hooks"}, 2, "loopback"},
    };
    for (const Case& c : cases) {
        Running running = Start(c.args);
        std::string output;
        char buffer[4096];
        // The output is read to its end before waiting. The other way round, a program that filled
        // the pipe would block while the test waited for it.
        ssize_t n;
        while ((n = read(running.output, buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
        EXPECT_EQ(Finish(running), c.exitCode) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
}

TEST(ServerProgram, FirstStartWritesALocalCaThatClientsVerifyAgainst) {
    // The process id keeps test runs that go on at the same time out of each other's folders.
    std::string dir = (std::filesystem::temp_directory_path() / ("pwserver-process-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::string firstCa;
    // The second round starts on the folder the first one left, to show that the CA is reused.
    for (int start = 0; start < 2; ++start) {
        Running running = Start({"--listen", "127.0.0.1:0", "--data-dir", dir});
        std::string seen;
        auto ca = ReadUntil(running.output, std::regex("local CA: (.*)$"), seen);
        ASSERT_EQ(ca.size(), 2u);
        // Only the first start may say that it wrote the CA.
        EXPECT_EQ(ca[0].find("wrote") != std::string::npos, start == 0) << ca[0];
        std::string caPath = ca[1];
        EXPECT_EQ(caPath, dir + "/tls/ca.pem");
        auto serving = ReadUntil(running.output, std::regex("serving on https://127\\.0\\.0\\.1:(\\d+)"), seen);
        ASSERT_EQ(serving.size(), 2u);
        // Port 0 lets the system pick a free port, so the real number has to be taken from the
        // program's output.
        int port = std::stoi(serving[1]);

        httplib::SSLClient trusting("127.0.0.1", port);
        trusting.set_ca_cert_path(caPath.c_str());
        trusting.enable_server_certificate_verification(true);
        auto version = trusting.Get("/api/puzzlewick/get_version");
        ASSERT_TRUE(version) << httplib::to_string(version.error());
        EXPECT_EQ(version->status, 200);
        // The hooks are off unless asked for.
        EXPECT_EQ(trusting.Post("/__test/reset", "{}", "application/json")->status, 404);

        httplib::SSLClient stranger("127.0.0.1", port);
        stranger.enable_server_certificate_verification(true);
        stranger.set_ca_cert_path("/nonexistent-ca.pem");
        // Same server, but a client without its CA must not get as far as a reply.
        EXPECT_FALSE(stranger.Get("/api/puzzlewick/get_version"));

        // A second server on the same port is refused, not let in to share it.
        Running second = Start({"--listen", "127.0.0.1:" + std::to_string(port), "--data-dir", dir + "-second"});
        std::string secondSeen;
        // The second server has a data folder of its own, so the port is all the two compete for.
        // A failed start exits with 1, wrong usage with 2.
        EXPECT_FALSE(ReadUntil(second.output, std::regex("cannot listen"), secondSeen).empty());
        EXPECT_EQ(Finish(second), 1);
        std::filesystem::remove_all(dir + "-second");

        if (start == 0) firstCa = ReadFile(caPath);
        else EXPECT_EQ(ReadFile(caPath), firstCa);  // kept, so the game's trust stays valid
        // Masks the key's permissions down to the read bit for other users, which must be off
        // because the file is private.
        EXPECT_EQ(std::filesystem::status(dir + "/tls/server.key").permissions() & std::filesystem::perms::others_read,
                  std::filesystem::perms::none);

        kill(running.pid, SIGTERM);
        // An exit code of 0 means the program caught the signal and ended by itself; otherwise
        // Finish would give -1.
        EXPECT_EQ(Finish(running), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(ServerProgram, AnOperatorsOwnCertificateIsUsedInsteadOfTheLocalCa) {
    std::string base = (std::filesystem::temp_directory_path() / ("pwserver-cert-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(base);
    // A first server writes a CA set; a second one is handed its certificate and key.
    Running first = Start({"--listen", "127.0.0.1:0", "--data-dir", base + "/first"});
    std::string seen;
    // Waiting for this line makes sure that the certificate files are there before the server is
    // stopped.
    ASSERT_FALSE(ReadUntil(first.output, std::regex("serving on"), seen).empty());
    kill(first.pid, SIGTERM);
    Finish(first);

    Running second = Start({"--listen", "127.0.0.1:0", "--data-dir", base + "/second", "--cert",
                            base + "/first/tls/server.pem", "--key", base + "/first/tls/server.key"});
    // Left-over lines of the first server could otherwise match the pattern and yield its old
    // port.
    seen.clear();
    auto serving = ReadUntil(second.output, std::regex("serving on https://127\\.0\\.0\\.1:(\\d+)"), seen);
    ASSERT_EQ(serving.size(), 2u);
    httplib::SSLClient client("127.0.0.1", std::stoi(serving[1]));
    // The client trusts only the first server's CA, so the connection succeeds only if the second
    // one presents the certificate it was handed.
    client.set_ca_cert_path((base + "/first/tls/ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto version = client.Get("/api/puzzlewick/get_version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    // With a certificate supplied, the server does not create a CA set of its own.
    EXPECT_FALSE(std::filesystem::exists(base + "/second/tls"));
    kill(second.pid, SIGTERM);
    EXPECT_EQ(Finish(second), 0);

    // Neither file exists. The server must stop with an error instead of falling back to a local
    // CA.
    Running broken = Start({"--listen", "127.0.0.1:0", "--data-dir", base + "/third", "--cert", base + "/none.pem",
                            "--key", base + "/none.key"});
    seen.clear();
    EXPECT_FALSE(ReadUntil(broken.output, std::regex("cannot start: the certificate or key"), seen).empty());
    EXPECT_EQ(Finish(broken), 1);
    std::filesystem::remove_all(base);
}

}  // namespace
