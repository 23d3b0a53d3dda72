/*
 * Turns the command line into options and runs the HTTPS server built from them. The constructor
 * prepares the data folder, TLS files, store and server; Bind then fixes the port and public
 * address, creates the service and hooks and registers the routes; Run serves until Stop. A
 * request is timed before routing, checked by the guard, answered by a Service method or from a
 * static file, and logged just before its response is written. Handlers run on several threads and
 * share the service, the hooks and the drawn default files.
 */
#include "ServerApp.h"

#include "Log.h"
#include "Secrets.h"
#include "Service.h"
#include "SqliteStore.h"
#include "TestHooks.h"
#include "Text.h"

#include <httplib.h>
#include <sodium.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace pwserver {

using nlohmann::json;

namespace {

// The defaults quoted here repeat those of ServerOptions, and the options repeat the branches of
// ParseServerOptions; change them together.
const char* kUsage =
    "usage: puzzlewick-server --data-dir DIR [--listen HOST:PORT] [--test-hooks] [--seed N]\n"
    "                         [--public-url URL] [--cert FILE --key FILE] [--latest-version X.Y.Z]\n"
    "                         [--threads N]\n"
    "  --listen HOST:PORT     address to serve HTTPS on (default 127.0.0.1:8443; port 0 picks one)\n"
    "  --data-dir DIR         where the database, the TLS files and the pictures (static/) live\n"
    "  --test-hooks           also serve the /__test/ hooks (loopback addresses only)\n"
    "  --seed N               seed of the candy box draws, for repeatable runs\n"
    "  --public-url URL       scheme and host of the picture addresses in replies\n"
    "                         (default https://HOST:PORT)\n"
    "  --cert FILE --key FILE a certificate and key to use instead of the local CA's\n"
    "  --latest-version V     the game version get_version announces (default 0.1.0)\n"
    "  --threads N            request threads, one per open connection (default 64)\n"
    "  --help, --version\n";

bool IsVersion(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The minus test also turns down -0, which as a number would be within the range.
        if (!ParseStrictInt(part, 0, 99999) || part.starts_with("-")) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 3;
}

// Content types the game decodes, by file name ending; anything else is not served.
std::optional<std::string> ContentType(const std::string& name) {
    // The comparison is case-sensitive, so a name ending in .PNG has no type and is not served.
    auto ends = [&](const char* suffix) { return name.ends_with(suffix); };
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".gif")) return "image/gif";
    if (ends(".html")) return "text/html; charset=utf-8";
    return std::nullopt;
}

// The handlers before and after routing run on the same thread for a given request, so the start
// time can wait here without a lock or a map of requests.
thread_local std::chrono::steady_clock::time_point requestStart;
// Cleared after each logged response. A response that never passed the pre-routing handler then
// shows 0.0 ms instead of the time since an earlier request.
thread_local bool requestTimed = false;

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& message,
                                                int& exitCode) {
    ServerOptions options;
    // Preset for the mistakes and left at 2 on success as well, so it means something only when
    // nullopt is returned.
    exitCode = 2;
    auto fail = [&](const std::string& why) -> std::optional<ServerOptions> {
        message = "puzzlewick-server: " + why + "\n" + kUsage;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it as an option. At the end of the line it gives nullopt.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help") {
            message = kUsage;
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--version") {
            message = std::string("puzzlewick-server ") + PW_VERSION + "\n";
            exitCode = 0;
            return std::nullopt;
        } else if (arg == "--test-hooks") {
            options.testHooks = true;
        } else if (arg == "--listen") {
            auto v = value();
            if (!v) return fail("--listen needs HOST:PORT");
            // The last colon separates the port, so an IPv6 host keeps its own: ::1:8443 splits
            // into ::1 and 8443. A colon in first place means an empty host and is refused.
            size_t colon = v->rfind(':');
            if (colon == std::string::npos || colon == 0) return fail("--listen needs HOST:PORT, not " + *v);
            auto port = ParseStrictInt(v->substr(colon + 1), 0, 65535);
            if (!port) return fail("--listen: the port must be a number from 0 to 65535");
            options.host = v->substr(0, colon);
            options.port = static_cast<int>(*port);
        } else if (arg == "--data-dir") {
            auto v = value();
            if (!v || v->empty()) return fail("--data-dir needs a folder");
            options.dataDir = *v;
        } else if (arg == "--seed") {
            auto v = value();
            // The upper limit is that of a signed 64-bit number, half the range of the unsigned
            // seed.
            auto seed = v ? ParseStrictInt(*v, 0, std::numeric_limits<int64_t>::max()) : std::nullopt;
            if (!seed) return fail("--seed needs a whole number of 0 or more");
            options.seed = static_cast<uint64_t>(*seed);
        } else if (arg == "--public-url") {
            auto v = value();
            // The address Bind builds by default has no trailing slash either, so publicUrl has
            // the same form from both sources.
            if (!v || !(v->starts_with("https://") || v->starts_with("http://")) || v->ends_with("/"))
                return fail("--public-url needs an http(s) address without a trailing slash");
            options.publicUrl = *v;
        } else if (arg == "--cert" || arg == "--key") {
            auto v = value();
            if (!v || v->empty()) return fail(arg + " needs a file");
            (arg == "--cert" ? options.certFile : options.keyFile) = *v;
        } else if (arg == "--latest-version") {
            auto v = value();
            if (!v || !IsVersion(*v)) return fail("--latest-version needs three numbers such as 1.0.7");
            options.latestVersion = *v;
        } else if (arg == "--threads") {
            auto v = value();
            auto n = v ? ParseStrictInt(*v, 4, 1024) : std::nullopt;
            if (!n) return fail("--threads needs a number from 4 to 1024");
            options.threads = static_cast<int>(*n);
        } else {
            return fail("unknown argument " + arg);
        }
    }
    // These checks wait until all arguments are read, because options may come in any order:
    // --test-hooks may stand before the --listen that decides whether it is allowed.
    if (options.dataDir.empty()) return fail("--data-dir is required");
    // Refuses one file without the other, which lets the constructor look at certFile alone.
    if (options.certFile.empty() != options.keyFile.empty()) return fail("--cert and --key go together");
    // The hooks let anyone who reaches them reset every account: loopback only.
    bool loopback = options.host == "localhost" || options.host == "::1" || options.host.starts_with("127.");
    if (options.testHooks && !loopback) return fail("--test-hooks is only allowed on a loopback address");
    return options;
}

ServerApp::ServerApp(ServerOptions opts) : options(std::move(opts)) {
    namespace fs = std::filesystem;
    // Comes first because the random seed below already needs libsodium.
    if (!Secrets::Init()) throw std::runtime_error("libsodium cannot start");
    // A folder made here is the owner's alone; one the operator named keeps its permissions.
    if (fs::create_directories(options.dataDir))
        fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
    if (options.certFile.empty()) {
        tls = EnsureLocalCa(options.dataDir + "/tls", {options.host});
        Log(std::string(tls.created ? "wrote a local CA: " : "local CA: ") + tls.caCert);
    } else {
        // There is no local CA to point to here, so its path stays empty.
        tls = {"", options.certFile, options.keyFile, false};
    }
    store = std::make_unique<SqliteStore>(options.dataDir + "/puzzlewick.db");
    // Tests whether a seed was given, not its value, so --seed 0 is a real, repeatable seed.
    if (options.seed) serviceSeed = *options.seed;
    else randombytes_buf(&serviceSeed, sizeof serviceSeed);
    // Still empty here unless --public-url was given; Bind fills it in once the port is known.
    publicUrl = options.publicUrl;
    // Drawn once at start-up. After that the map is only read, so request threads need no lock for
    // it.
    defaults = DefaultStaticFiles();
    server = std::make_unique<httplib::SSLServer>(tls.serverCert.c_str(), tls.serverKey.c_str());
    // The server object does not throw for a bad certificate or key, so it has to be asked.
    if (!server->is_valid()) throw std::runtime_error("the certificate or key cannot be loaded: " + tls.serverCert);
    // Set before binding: the listening socket's options pass to every accepted one.
    int threads = options.threads;
    // cpp-httplib calls this when it starts serving and owns the pool it gets. The count is
    // captured by value because the lambda outlives this constructor.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The endpoints refuse more than kMaxBody themselves; the hooks take bigger bodies, so a
    // fault can carry a reply over the game's own bounds.
    server->set_payload_max_length(options.testHooks ? kMaxHookBody : kMaxBody);
    // Small JSON answers on kept-alive connections: without this, Nagle's algorithm and the
    // client's delayed ACK hold every answer back for tens of milliseconds.
    server->set_tcp_nodelay(true);
    // cpp-httplib's default also sets SO_REUSEPORT, which would let a second server bind the
    // same port and take a share of the requests; a port in use must be refused instead.
    server->set_socket_options([](int sock) {
        int yes = 1;
        // Lets a restarted server bind its port again while old connections are still winding
        // down.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server->set_keep_alive_max_count(100000);
    // A connection keeps its thread while it is open, so ten idle seconds are the longest a quiet
    // client can hold one of them.
    server->set_keep_alive_timeout(10);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(10, 0);
}

// If Run was started on another thread, it must have returned before the members go away. The
// server is declared after the store, service and hooks, so it is destroyed before them.
ServerApp::~ServerApp() {
    Stop();
}

int ServerApp::Bind() {
    // With port 0 the system picks a free port and the call returns its number, or a negative
    // value on failure.
    if (options.port == 0) port = server->bind_to_any_port(options.host);
    else port = server->bind_to_port(options.host, options.port) ? options.port : -1;
    // Nothing has been created yet at this point: after -1 there is no service and no route, so
    // Run must not follow.
    if (port < 0) return -1;
    if (publicUrl.empty()) {
        std::string host = options.host == "0.0.0.0" || options.host == "::" ? "127.0.0.1" : options.host;
        publicUrl = "https://" + host + ":" + std::to_string(port);
    }
    // Made here rather than in the constructor because its settings include the public address,
    // which may depend on the port just bound.
    service = std::make_unique<Service>(*store, clock, ServiceSettings{publicUrl, options.latestVersion, serviceSeed,
                                                                       options.dataDir + "/static"});
    // Must come after the service, which the hooks refer to, and before Route, which registers
    // them and otherwise takes them as absent.
    if (options.testHooks) hooks = std::make_unique<TestHooks>(*service);
    Route();
    return port;
}

// Needs a successful Bind and blocks the calling thread, so Stop has to come from elsewhere.
bool ServerApp::Run() {
    Log("serving on " + publicUrl + (options.testHooks ? " with test hooks" : ""));
    return server->listen_after_bind();
}

// May run twice, since the destructor calls it again after an explicit Stop; both calls must bear
// repeating. The hooks are null without --test-hooks and before Bind.
void ServerApp::Stop() {
    if (hooks) hooks->Interrupt();
    if (server) server->stop();
}

void ServerApp::LogRequest(const httplib::Request& req, const httplib::Response& res) {
    double ms = 0;
    if (requestTimed)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
    requestTimed = false;
    size_t q = req.target.find('?');
    // Most endpoints are GETs with their parameters in the address, so the query is masked before
    // it reaches the log. Request bodies are not logged at all.
    std::string query = q == std::string::npos ? "" : "?" + MaskSecrets(req.target.substr(q + 1));
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    Log(req.method + " " + req.path + query + " " + std::to_string(res.status) + " " + took);
    if (hooks) hooks->Record(req, res);
}

void ServerApp::ServeStatic(const std::string& name, httplib::Response& res) {
    namespace fs = std::filesystem;
    // The type is settled before any file is looked at, so a file with another ending in static/
    // gets a 404 even though it exists.
    auto type = ContentType(name);
    if (!type) {
        res.status = 404;
        return;
    }
    // An operator's own picture in the data folder wins over the drawn default.
    fs::path own = fs::path(options.dataDir) / "static" / name;
    std::error_code error;
    // The error_code forms report trouble without throwing. A missing file is not a regular one,
    // and a failed file_size returns the largest possible number, so both cases, like a file over
    // the limit, fall through to the drawn default.
    if (fs::is_regular_file(own, error) && fs::file_size(own, error) <= kMaxStaticFile) {
        std::ifstream in(own, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // False when the file could not be opened, and the default is tried instead. An empty file
        // sets the fail bit of bytes, not of in, so it is served as an empty body. The file is
        // read on every request, so a replaced picture shows without a restart.
        if (in) {
            res.set_content(bytes.str(), type->c_str());
            return;
        }
    }
    auto found = defaults.find(name);
    if (found == defaults.end()) {
        res.status = 404;
        return;
    }
    res.set_content(found->second.bytes, found->second.contentType.c_str());
}

// Called once, from Bind, so every route is in place before Run accepts a connection. The handlers
// capture this and reach the service through it.
void ServerApp::Route() {
    httplib::SSLServer& s = *server;
    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        requestTimed = true;
        // Unhandled tells cpp-httplib to go on to the matching route.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Logged just before the response is written, so a client that sends its next request
    // on receiving this one always finds this one in the request log first.
    s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { LogRequest(req, res); });
    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        // Rethrowing is the way to get at the message inside an exception_ptr; anything not
        // derived from std::exception stays an unknown error. The message goes to the log only,
        // and the client gets a fixed text.
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log("error in " + req.path + ": " + what);
        res.status = 500;
        res.set_content(R"({"status":"failed","message":"server error","data":"server error"})", "application/json");
    });

    // Every endpoint: the body bound, then an armed fault (its body is read by now, so the
    // connection stays in step), then the endpoint itself.
    auto guarded = [this](std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            // With test hooks the server itself accepts up to kMaxHookBody, so this check is what
            // holds the endpoints to the smaller bound.
            if (req.body.size() > kMaxBody) {
                res.status = 413;
                res.set_content(R"({"status":"failed","message":"request too large","data":"request too large"})",
                                "application/json");
                return;
            }
            // True means the fault has taken over the answer, and the endpoint is skipped.
            if (hooks && hooks->ApplyFault(req, res)) return;
            handler(req, res);
        };
    };
    auto send = [](httplib::Response& res, const Reply& reply) {
        res.status = reply.status;
        // Compact output. The replace handler puts a replacement character where text is not valid
        // UTF-8; the default would throw and turn the reply into a 500.
        res.set_content(reply.body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
    };
    // Adapts a Service method to a route handler. cpp-httplib puts query parameters and
    // URL-encoded form fields into the same req.params, so GET and POST endpoints share this
    // adapter.
    auto withParams = [this, send](Reply (Service::*call)(const Params&)) {
        return [this, send, call](const httplib::Request& req, httplib::Response& res) {
            send(res, (service.get()->*call)(req.params));
        };
    };
    // The same for const methods that take no parameters; the request is ignored.
    auto plain = [this, send](Reply (Service::*call)() const) {
        return [this, send, call](const httplib::Request&, httplib::Response& res) {
            send(res, (service.get()->*call)());
        };
    };
    s.Post("/api/puzzlewick/signin", guarded(withParams(&Service::SignIn)));
    s.Post("/api/confirm_seller_signup_app", guarded(withParams(&Service::ConfirmSignup)));
    s.Post("/api/signup_with_otp_app", guarded(withParams(&Service::SignupWithOtp)));
    s.Get("/api/puzzlewick/get_user_profile", guarded(withParams(&Service::Profile)));
    s.Get("/api/puzzlewick/delete_account", guarded(withParams(&Service::DeleteAccount)));
    s.Get("/api/puzzlewick/check_heart", guarded(withParams(&Service::CheckHeart)));
    s.Get("/api/puzzlewick/use_heart", guarded(withParams(&Service::UseHeart)));
    s.Get("/api/puzzlewick/save_user_score", guarded(withParams(&Service::SaveScore)));
    s.Get("/api/puzzlewick/my_candy_box", guarded(withParams(&Service::CandyBox)));
    s.Get("/api/puzzlewick/my_extra_tool", guarded(withParams(&Service::ExtraTool)));
    s.Get("/api/puzzlewick/open_candy_box", guarded(withParams(&Service::OpenCandyBox)));
    s.Get("/api/puzzlewick/get_user_ranking", guarded([this, send](const httplib::Request&, httplib::Response& res) {
              send(res, service->Ranking());
          }));
    s.Get("/api/puzzlewick/get_version", guarded(plain(&Service::Version)));
    s.Get("/api/puzzlewick/get_background", guarded(plain(&Service::Background)));
    s.Get("/api/puzzlewick/images", guarded(plain(&Service::Images)));
    // The name starts with a letter or digit, has no slash and is at most 100 characters long, so
    // it cannot lead out of the static folder. ServeStatic joins it to a path on the strength of
    // this pattern.
    s.Get(R"(/static/([A-Za-z0-9][A-Za-z0-9_.-]{0,99}))",
          guarded([this](const httplib::Request& req, httplib::Response& res) { ServeStatic(req.matches[1], res); }));
    // Registered without guarded around them here, so hook requests may exceed kMaxBody.
    if (hooks) hooks->Register(s);
}

}  // namespace pwserver
