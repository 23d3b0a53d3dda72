#pragma once
// The hooks under /__test/ that let tests in any language drive the service: reset it,
// make accounts and counts, move its clock, read one-time codes, force the next box or
// advertisement, inject faults, and read back every request in arrival order. They exist
// only when the server is started with --test-hooks; the game never calls them.

#include "Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pwserver {

struct Fault {
    std::optional<int> status;
    int delayMs = 0;
    std::optional<std::string> body;
    std::string contentType = "application/json";
    int remaining = 1;
};

class TestHooks {
public:
    static constexpr size_t kLogLimit = 10000;
    static constexpr size_t kLoggedBodyLimit = 64 * 1024;
    static constexpr int kMaxDelayMs = 120000;

    explicit TestHooks(Service& service) : service(service) {}

    void Register(httplib::Server& server);

    // Called by every endpoint first: when a fault is armed for the path, waits its delay
    // and, if it names a status or body, answers in place of the endpoint (true).
    bool ApplyFault(const httplib::Request& req, httplib::Response& res);
    // Called once the response is known; hook calls themselves are not recorded.
    void Record(const httplib::Request& req, const httplib::Response& res);
    // Cuts armed delays short, for a server that is stopping.
    void Interrupt();

private:
    void Reset();
    std::optional<Fault> TakeFault(const std::string& path);

    Service& service;
    std::mutex mutex;  // guards faults and the log
    std::map<std::string, Fault> faults;
    std::deque<nlohmann::json> requests;
    std::condition_variable wake;
    std::atomic<uint64_t> generation{0};
    std::atomic<bool> stopping{false};
};

}  // namespace pwserver
