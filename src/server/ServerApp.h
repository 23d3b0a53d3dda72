#pragma once
// puzzlewick-server put together: the options, the store in the data folder, the TLS
// files, the endpoints and (with testHooks) the hooks, served over HTTPS by cpp-httplib.
// main() runs one; tests run one in their own process on a free port.

#include "LocalCa.h"
#include "Pictures.h"
#include "ServerClock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace pwserver {

class SqliteStore;
class Service;
class TestHooks;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0 picks a free port
    std::string dataDir;
    bool testHooks = false;
    std::optional<uint64_t> seed;
    std::string publicUrl;  // empty: https://HOST:PORT
    std::string certFile, keyFile;  // both empty: the local CA's
    std::string latestVersion = "0.1.0";
    int threads = 64;
};

// Parses the command line; on --help or --version fills message and returns nullopt with
// exitCode 0, on a mistake a message naming it and exitCode 2.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& message,
                                                int& exitCode);

class ServerApp {
public:
    static constexpr size_t kMaxBody = 64 * 1024;
    static constexpr size_t kMaxHookBody = 16 * 1024 * 1024;
    static constexpr uintmax_t kMaxStaticFile = 8 * 1024 * 1024;

    // Opens the store and the TLS files; throws std::runtime_error saying what failed.
    explicit ServerApp(ServerOptions options);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Binds the address; returns the port, or -1 when it cannot be bound.
    int Bind();
    // Serves until Stop; false when serving failed.
    bool Run();
    void Stop();

    const TlsFiles& Tls() const { return tls; }
    const std::string& PublicUrl() const { return publicUrl; }

private:
    void Route();
    void ServeStatic(const std::string& name, httplib::Response& res);
    void LogRequest(const httplib::Request& req, const httplib::Response& res);

    ServerOptions options;
    TlsFiles tls;
    std::string publicUrl;
    ServerClock clock;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Service> service;
    std::unique_ptr<TestHooks> hooks;
    std::unique_ptr<httplib::SSLServer> server;
    std::map<std::string, StaticFile> defaults;
    uint64_t serviceSeed = 0;
    int port = -1;
};

}  // namespace pwserver
