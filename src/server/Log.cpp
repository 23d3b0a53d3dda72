/*
 * Builds each line with a UTC timestamp in milliseconds before taking the lock, then hands it to
 * the sink or standard error; one mutex guards both the sink and the output.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace pwserver {

static std::mutex logMutex;
static std::function<void(std::string_view)> logSink;

void SetLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(logMutex);
    logSink = std::move(sink);
}

void Log(std::string_view line) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    std::string text = std::string(stamp) + " " + std::string(line) + "\n";
    std::lock_guard lock(logMutex);
    // The sink runs with logMutex held, so it must not call Log or SetLogSink itself: the mutex is
    // not recursive.
    if (logSink) logSink(text);
    else std::fputs(text.c_str(), stderr);
}

}  // namespace pwserver
