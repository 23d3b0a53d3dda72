#pragma once
// HTTP(S) for the online layer. Transfers run inside libcurl's multi interface, driven once a
// frame by the engine, so sockets, TLS and the resolver never hold up a frame; a reply is
// handed to its caller on the main thread, in the frame that completed it.
//
// The caller owns the transfer through the `HttpCall` it gets back: destroying it (its step
// sequence ended, its component went with a scene change) stops the transfer at once and
// nothing of it is delivered later. TLS verification is always on, against the system's
// authorities or the CA file the engine was given. Redirects are followed at most five times,
// never from https to plain http. Only a final 2xx status counts as a success; every other
// outcome (a status, a time limit, a refused connection, a reply over its size bound) is a
// failure with an error text for the log.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pw {

struct HttpReply {
    bool ok = false;   // the exchange completed with a final 2xx status
    long status = 0;   // the final HTTP status; 0 when no reply arrived
    std::string body;  // the reply body, also of an error status
    std::string error; // why it failed, for the log; empty on success
};

struct HttpRequest {
    enum class Kind {
        Text,    // JSON replies: up to 1 MiB, 30 s in all
        Picture, // picture bytes: up to 8 MiB, 60 s in all
    };
    std::string url;
    // A form POST when set ("application/x-www-form-urlencoded"), else a GET.
    bool post = false;
    std::string formBody;
    std::vector<std::pair<std::string, std::string>> headers;
    Kind kind = Kind::Text;
};

struct HttpLimits {
    long connectSeconds = 10;
    long textSeconds = 30;
    long pictureSeconds = 60;
    size_t textBytes = size_t{1} << 20;
    size_t pictureBytes = size_t{8} << 20;
    long maxRedirects = 5;
};

class Http;
struct HttpBodySink;

// One transfer. Owned by whoever started it; see the header comment.
class HttpCall {
public:
    ~HttpCall();
    HttpCall(const HttpCall&) = delete;
    HttpCall& operator=(const HttpCall&) = delete;

    bool Done() const { return done; }
    // Valid once Done().
    const HttpReply& reply() const { return result; }

private:
    friend class Http;
    friend struct HttpBodySink;
    HttpCall() = default;
    Http* owner = nullptr;
    void* easy = nullptr;
    void* headerList = nullptr;
    size_t bodyLimit = 0;
    bool overLimit = false;
    bool done = false;
    HttpRequest request;
    HttpReply result;
};

class Http {
public:
    explicit Http(std::string caFile = {}, HttpLimits limits = {});
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a transfer. An address that is not http(s), or a transfer curl refuses to set up,
    // comes back already done with its failure.
    std::unique_ptr<HttpCall> Start(HttpRequest request);

    // Moves every transfer forward and completes those that finished. Waits up to
    // `waitSeconds` for network activity when something is in flight (headless runs, whose
    // frames take no real time, give the network a moment this way).
    void Poll(double waitSeconds = 0);
    size_t Running() const { return running; }

    const std::string& caFile() const { return ca; }
    void SetCaFile(std::string path) { ca = std::move(path); }
    // For transfers started from now on; tests shorten the time limits with it.
    void SetLimits(const HttpLimits& bounds) { limits = bounds; }
    const HttpLimits& currentLimits() const { return limits; }

private:
    friend class HttpCall;
    void Release(HttpCall& call);
    void Finish(HttpCall& call, int curlCode);

    std::string ca;
    HttpLimits limits;
    void* multi = nullptr;
    size_t running = 0;
    std::vector<HttpCall*> live;
};

}  // namespace pw
