// After a session of the real program that signs in, counts and spends hearts, opens a candy
// box, looks at the ranking, wins a level whose score goes up, signs in again at the next
// start, starts a registration and deletes the account, neither the password
// nor any token the service gave is found in the data folder (settings.db, its journal, the
// log), on the program's output with --verbose, or on the command line or in the environment
// of the program and of anything it started.
#include "../server/ServerFixture.h"
#include "online/WebApi.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace {

using pwtest::json;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command line and environment of `pid` and of every process whose parent it is.
void ReadProcessTree(pid_t pid, std::string& into) {
    const fs::path self = fs::path("/proc") / std::to_string(pid);
    into += ReadFile(self / "cmdline") + "\n" + ReadFile(self / "environ") + "\n";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // "pid (comm) state ppid ..."
        int parent = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
            ReadProcessTree(std::stoi(name), into);
    }
}

class SecretsScanTest : public pwtest::ServerFixture {};

TEST_F(SecretsScanTest, APasswordOrTokenIsNowhereAfterASessionThroughEveryFlow) {
    const fs::path dir = fs::path(dataDir + "-scan");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    NewPlayer("ann@example.com", {{"hearts", 3}});
    const std::string password = kPassword;
    const std::string reg = "Canvas/AllGroup/RegisterGroup/";
    // Each `wait` gives the network real time too: a frame waits for a transfer in flight.
    const std::string script =
        "scene main\npress Canvas/Login\nwait 0.6\n"
        "type Canvas/AllGroup/LoginGroup/Username ann@example.com\n"
        "type Canvas/AllGroup/LoginGroup/Password " + password + "\n"
        "press Canvas/AllGroup/LoginGroup/Send\nwait 20\n"
        "expect online.account true\nexpect online.hearts 3\n"
        "press Canvas/Bag\nwait 0.6\npress CanvasGlobal/Inventory/Open\nwait 20\nexpect online.boxes 0\n"
        "press CanvasGlobal/Inventory/Close\nwait 1\n"
        "press Canvas/Ranking\nwait 20\npress CanvasGlobal/Leaderboard/Popup/Close\nwait 1\n"
        // Level 1's clock runs out into a win, and the result panel sends the score.
        "press Canvas/PlayOnline\nwait 20\nexpect scene game\nwait 90\nexpect state Win\nwait 5\n"
        "expect online.ranking.uploads 1\n"
        "scene main\nwait 20\nexpect online.account true\n"
        "press Canvas/Logout\nwait 1\npress Canvas/Login\nwait 0.6\npress Canvas/AllGroup/LoginGroup/Register\n"
        "type " + reg + "RegGroup/MailGroup/Email new@example.com\n"
        "type " + reg + "RegGroup/PassA another secret 7\ntype " + reg + "RegGroup/PassB another secret 7\n"
        "press " + reg + "RegGroup/Send\nwait 20\nexpect online.panel.code true\n"
        "type " + reg + "OtpGroup/Otp 000000\npress " + reg + "OtpGroup/Send\nwait 20\n"
        "press " + reg + "Back\nwait 0.2\n"
        "type Canvas/AllGroup/LoginGroup/Username ann@example.com\n"
        "type Canvas/AllGroup/LoginGroup/Password " + password + "\n"
        "press Canvas/AllGroup/LoginGroup/Send\nwait 20\nexpect online.account true\n"
        "press Canvas/DeleteAccount\npress CanvasGlobal/Msg/Ok\nwait 20\nexpect online.deletion.message success\n"
        "expect online.account false\n";
    const fs::path scriptFile = dir / "session.txt";
    std::ofstream(scriptFile) << script;

    const std::vector<std::string> args = {"script", scriptFile.string(), "--data-dir", (dir / "data").string(),
                                           "--server", "https://127.0.0.1:" + std::to_string(port),
                                           "--ca-file", app->Tls().caCert, "--verbose"};
    const fs::path outFile = dir / "out.txt", errFile = dir / "err.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "r", stdin) || !freopen(outFile.c_str(), "w", stdout) ||
            !freopen(errFile.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(PW_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PW_PROGRAM, argv.data());
        _exit(127);
    }
    std::string processes;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(child, &status, WNOHANG) == 0) {
        ReadProcessTree(child, processes);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the session did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string out = ReadFile(outFile), err = ReadFile(errFile);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    ASSERT_FALSE(processes.empty());

    // Every token the service was sent, from its request log (which keeps them for tests).
    std::set<std::string> tokens;
    for (const json& r : json::parse(Get("/__test/requests").body)) {
        const std::string query = r["query"];
        const size_t at = query.find("user_token=");
        if (at == std::string::npos) continue;
        tokens.insert(query.substr(at + 11, query.find('&', at) - at - 11));
    }
    ASSERT_GE(tokens.size(), 2u);  // two sign-ins, each with its own

    std::string disk;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "data")) {
        if (!entry.is_regular_file()) continue;
        files.push_back(entry.path().filename().string());
        disk += ReadFile(entry.path());
    }
    EXPECT_NE(std::find(files.begin(), files.end(), "settings.db"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "puzzlewick.log"), files.end());
    EXPECT_NE(disk.find("account deletion"), std::string::npos);  // the log says what happened
    const std::pair<const char*, const std::string*> places[] = {
        {"the data folder", &disk}, {"the output", &out}, {"the verbose log", &err}, {"the command lines", &processes}};
    std::vector<std::string> secrets(tokens.begin(), tokens.end());
    secrets.push_back(password);
    secrets.push_back("correct%20horse%201");
    secrets.push_back("another secret 7");
    for (const auto& [where, text] : places)
        for (const std::string& secret : secrets) EXPECT_EQ(text->find(secret), std::string::npos) << secret << " in " << where;
    fs::remove_all(dir);
}

}  // namespace
