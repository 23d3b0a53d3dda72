#pragma once
// Server time in whole seconds: the real clock plus an offset that only the test hooks
// move, so hearts refill and codes expire in a test without waiting.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace pwserver {

class ServerClock {
public:
    int64_t Now() const {
        auto real = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
        return real + offset.load();
    }
    void Advance(int64_t seconds) { offset += seconds; }
    void BackToReal() { offset = 0; }

private:
    std::atomic<int64_t> offset{0};
};

}  // namespace pwserver
