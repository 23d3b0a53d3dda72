// Throughput and latency of puzzlewick-server for the requests every level makes:
// check_heart, use_heart and save_user_score, each from 32 concurrent keep-alive HTTPS
// clients on loopback, with the service held to two cores (taskset -c 0,1) and the clients
// on the others. It also checks that no request was lost or answered twice: every client
// request got one answer, the server logged exactly as many, and the hearts and scores on
// the server moved by exactly what the clients were told.
//
//   server_bench [--seconds S] [--clients N] [--cores LIST]

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// The cores string goes to taskset unchanged, so it takes any list taskset accepts. The client
// pinning in main compares it with exactly "0,1"; another value leaves the clients free to run on
// any core.
struct Options {
    double seconds = 5;
    int clients = 32;
    std::string cores = "0,1";
};

// A port of 0 means the service has not yet announced itself, and main treats it as a failed
// start. The three paths lie in or under one scratch directory named after this process's id, so
// runs side by side do not share files.
struct Server {
    pid_t pid = -1;
    int port = 0;
    std::string dir, logPath, caPath;
};

Server StartServer(const Options& options) {
    Server server;
    server.dir = (std::filesystem::temp_directory_path() / ("pwserver-bench-" + std::to_string(getpid()))).string();
    // A directory left by an earlier process with the same id could hold an old log, whose port
    // line the wait loop below might read before the child truncates the file.
    std::filesystem::remove_all(server.dir);
    std::filesystem::create_directories(server.dir);
    server.logPath = server.dir + "/server.log";
    server.caPath = server.dir + "/tls/ca.pem";
    server.pid = fork();
    if (server.pid == 0) {
        // The child sends its stderr to the log file, which is both where the port is found and
        // where answers are later counted.
        FILE* log = std::fopen(server.logPath.c_str(), "w");
        dup2(fileno(log), STDERR_FILENO);
        // Port 0 in the listen address lets the system choose a free port. taskset replaces itself
        // with the server, so server.pid is the server's own process and main can signal it
        // directly.
        execlp("taskset", "taskset", "-c", options.cores.c_str(), PW_SERVER_PROGRAM, "--listen", "127.0.0.1:0",
               "--data-dir", server.dir.c_str(), "--test-hooks", "--seed", "1", nullptr);
        // Reached only when exec fails. _exit leaves without running the parent's exit handlers or
        // flushing its copied stdio buffers.
        _exit(127);
    }
    std::regex serving("serving on https://127\\.0\\.0\\.1:(\\d+)");
    // Waits up to 300 x 50 ms = 15 s. The log is reopened and read from the top each time, so a
    // line that was incomplete on one pass is seen whole on a later one.
    for (int i = 0; i < 300 && server.port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(server.logPath);
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, serving)) server.port = std::stoi(match[1]);
    }
    return server;
}

// Call this only after StartServer has found the port. The certificate is checked against the CA
// file in the server's data directory, so the full TLS verification is part of each handshake.
std::unique_ptr<httplib::SSLClient> Connect(const Server& server) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port);
    client->set_ca_cert_path(server.caPath.c_str());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);  // as the game's libcurl does
    client->set_read_timeout(30, 0);
    return client;
}

// Lines the server logged for path with status 200.
long LoggedAnswers(const Server& server, const std::string& path) {
    // The question mark ends the path, so a longer path with the same beginning is not counted.
    // The total covers the whole log; callers subtract an earlier count to get one run's share.
    std::ifstream in(server.logPath);
    std::string line, wanted = "GET " + path + "?";
    long count = 0;
    while (std::getline(in, line))
        if (line.find(wanted) != std::string::npos && line.find(" 200 ") != std::string::npos) ++count;
    return count;
}

struct Player {
    std::string id, token;
};

// answered counts replies of any status and ok only those with 200, so sent >= answered >= ok.
// Latencies are kept for every reply, including the ones that are not 200.
struct Result {
    long sent = 0, answered = 0, ok = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
};

Result Run(const Server& server, const std::vector<Player>& players, const Options& options,
           const std::string& path, const std::string& extra) {
    // Sized before any thread starts and never resized, so each thread can write to its own
    // element without a lock. The elements are merged only after the joins.
    std::vector<Result> perClient(options.clients);
    std::vector<std::unique_ptr<httplib::SSLClient>> clients;
    for (int c = 0; c < options.clients; ++c) {
        clients.push_back(Connect(server));
        clients.back()->Get("/api/puzzlewick/get_version");  // handshake before the clock starts
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // The 200 ms allow for starting the threads. With 5 s asked for and 50 ms spent starting them,
    // the measured run lasts about 5.15 s, plus whatever request is still in flight at the
    // deadline.
    auto end = Clock::now() + std::chrono::milliseconds(200) + std::chrono::duration<double>(options.seconds);
    for (int c = 0; c < options.clients; ++c)
        threads.emplace_back([&, c] {
            const Player& p = players[size_t(c) % players.size()];
            std::string target = path + "?user_id=" + p.id + "&user_token=" + p.token + extra;
            Result& r = perClient[size_t(c)];
            // Room is made up front so that growing the vector does not disturb the timed loop.
            r.latenciesMs.reserve(200000);
            while (!go) std::this_thread::yield();
            while (Clock::now() < end) {
                auto start = Clock::now();
                ++r.sent;
                auto reply = clients[size_t(c)]->Get(target.c_str());
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // A request without a reply stays in sent but not in answered, which makes main's
                // check fail.
                if (!reply) continue;
                ++r.answered;
                if (reply->status == 200) ++r.ok;
                r.latenciesMs.push_back(took);
            }
        });
    auto start = Clock::now();
    go = true;
    for (std::thread& t : threads) t.join();
    Result total;
    // The rate is divided by this measured time, not by the requested seconds.
    total.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (Result& r : perClient) {
        total.sent += r.sent;
        total.answered += r.answered;
        total.ok += r.ok;
        total.latenciesMs.insert(total.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
    }
    std::sort(total.latenciesMs.begin(), total.latenciesMs.end());
    return total;
}

// Expects sorted input. With 10 values and p = 0.5 the index is 5, the sixth value; the min keeps
// p = 1 on the last one.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = std::min(sorted.size() - 1, size_t(p * double(sorted.size())));
    return sorted[i];
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--seconds") options.seconds = std::stod(argv[i + 1]);
        else if (arg == "--clients") options.clients = std::stoi(argv[i + 1]);
        else if (arg == "--cores") options.cores = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: server_bench [--seconds S] [--clients N] [--cores LIST]\n");
            return 2;
        }
    }
    // Writing to a connection the other side has closed then returns an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    Server server = StartServer(options);
    if (server.port == 0) {
        std::fprintf(stderr, "server_bench: the server did not start (see %s)\n", server.logPath.c_str());
        return 1;
    }
    // The clients keep off the server's cores where the machine has others.
    if (options.cores == "0,1" && std::thread::hardware_concurrency() > 3) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (unsigned c = 2; c < std::thread::hardware_concurrency(); ++c) CPU_SET(c, &set);
        // Threads inherit this mask, so it must be set before Run creates the clients. On a 4-core
        // machine they get cores 2 and 3.
        sched_setaffinity(0, sizeof set, &set);
    }

    auto admin = Connect(server);
    std::vector<Player> players;
    for (int i = 0; i < options.clients; ++i) {
        // One account per client, with enough hearts that use_heart should not run out during a
        // run.
        json account = {{"username", "bench" + std::to_string(i) + "@example.org"},
                        {"password", "bench-password"},
                        {"hearts", 1000000},
                        {"boxes", 0}};
        admin->Post("/__test/account", account.dump(), "application/json");
        auto signin = admin->Post("/api/puzzlewick/signin",
                                  "username=bench" + std::to_string(i) + "%40example.org&password=bench-password",
                                  "application/x-www-form-urlencoded");
        json body = json::parse(signin->body);
        players.push_back({body["data"]["user_id"], body["data"]["user_token"]});
    }
    auto heartsOnServer = [&] {
        long total = 0;
        for (const Player& p : players)
            total += json::parse(admin->Get(("/__test/counts?user_id=" + p.id).c_str())->body)["hearts"].get<long>();
        return total;
    };

    std::printf("puzzlewick-server on cores %s, %d keep-alive HTTPS clients, %.0f s per endpoint\n",
                options.cores.c_str(), options.clients, options.seconds);
    std::printf("%-16s %10s %9s %9s %9s %10s %10s %8s\n", "endpoint", "req/s", "p50 ms", "p99 ms", "max ms", "sent",
                "answered", "checks");
    bool allGood = true;
    struct Endpoint {
        const char* name;
        std::string path, extra;
    };
    const Endpoint endpoints[] = {
        {"check_heart", "/api/puzzlewick/check_heart", ""},
        {"use_heart", "/api/puzzlewick/use_heart", ""},
        {"save_user_score", "/api/puzzlewick/save_user_score", "&score=4321"},
    };
    for (const Endpoint& e : endpoints) {
        long heartsBefore = heartsOnServer();
        long scoresBefore = json::parse(admin->Get(("/__test/counts?user_id=" + players[0].id).c_str())->body)["scores"];
        long loggedBefore = LoggedAnswers(server, e.path);
        Result r = Run(server, players, options, e.path, e.extra);
        // The log line is written before each answer goes out; a moment lets the last land.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        long logged = LoggedAnswers(server, e.path) - loggedBefore;
        // All four counts must agree: 1000 sent and 999 answered fails, even if the server logged
        // 999.
        bool ok = r.sent == r.answered && r.ok == r.answered && logged == r.ok;
        // Each 200 must have cost exactly one heart, summed over all players.
        if (e.path.ends_with("use_heart")) ok = ok && heartsBefore - heartsOnServer() == r.ok;
        if (e.path.ends_with("save_user_score")) {
            long scores = json::parse(admin->Get(("/__test/counts?user_id=" + players[0].id).c_str())->body)["scores"];
            ok = ok && scores - scoresBefore == r.ok;
        }
        allGood = allGood && ok;
        std::printf("%-16s %10.0f %9.2f %9.2f %9.2f %10ld %10ld %8s\n", e.name, double(r.ok) / r.seconds,
                    Percentile(r.latenciesMs, 0.50), Percentile(r.latenciesMs, 0.99),
                    r.latenciesMs.empty() ? 0.0 : r.latenciesMs.back(), r.sent, r.answered, ok ? "ok" : "FAILED");
        if (!ok)
            std::printf("  %s: %ld sent, %ld answered, %ld with 200, %ld logged by the server\n", e.name, r.sent,
                        r.answered, r.ok, logged);
    }
    kill(server.pid, SIGTERM);
    int status = 0;
    // Waits for the server to exit before its directory is removed.
    waitpid(server.pid, &status, 0);
    std::filesystem::remove_all(server.dir);
    return allGood ? 0 : 1;
}
