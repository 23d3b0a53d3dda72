/*
 * Writes timestamped log lines to a file, to stderr or to both, and keeps the latest ones in
 * memory for Recent. The state is one object shared by all threads, its mutex guarding the file,
 * the echo flag and the kept lines. Until OpenFile succeeds, and again after Close, lines go to
 * stderr. Redact is a separate step: Write stores a message as given, so text that may hold
 * credentials has to pass through Redact before it is logged.
 */
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace pw {

namespace {

// Enough to read back what led up to a failure without holding a whole session in memory.
constexpr size_t kRecentCapacity = 512;

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = false;
    // Atomic because Write compares against it before taking the mutex, which lets a line below
    // the minimum return without locking.
    std::atomic<LogLevel> minimum = LogLevel::Debug;
    std::deque<std::string> recent;
};

LogState& State() {
    // Never destroyed, so a static object's destructor may still log during shutdown.
    static LogState* state = new LogState();
    return *state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value cast from outside the enumeration.
    return "?";
}

std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds, so the two parts belong to one instant.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    // Appends at the end of what strftime wrote: 19 characters plus a dot and three digits make
    // 23, within the 32-byte buffer.
    std::snprintf(text.data() + length, text.size() - length, ".%03d", static_cast<int>(millis));
    return text.data();
}

// Compares without regard to case, against the whole name or its part after an underscore. In
// "refresh_token" the byte at 13 - 5 - 1 = 7 is the underscore, so it matches; "barcode" ends in
// "code" but has an "r" before it and does not.
bool IsSecretName(std::string_view name) {
    static constexpr std::array<std::string_view, 7> secrets{"password", "pass", "token", "access_token",
                                                             "secret", "otp", "code"};
    std::string lower;
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view secret : secrets) {
        if (lower == secret) return true;
        // "refresh_token", "old_password": the same secret under a qualified name.
        if (lower.size() > secret.size() + 1 && lower.ends_with(secret) &&
            lower[lower.size() - secret.size() - 1] == '_')
            return true;
    }
    return false;
}

bool IsFormNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '[' || c == ']';
}

// Quotes are among the stops, so a form string inside a quoted text keeps its closing quote.
bool IsFormValueEnd(char c) {
    return c == '&' || c == '"' || c == '\'' || c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c));
}

// "user=a&password=x" -> "user=a&password=***"
std::string RedactForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        out += c;
        ++i;
        if (c != '=') continue;
        // Walks back from the equals sign over the name. In "a=1&token=abc" it stops after the
        // "&", so the name is "token"; in "?code=5" the question mark ends it.
        size_t nameStart = i - 1;
        while (nameStart > 0 && IsFormNameChar(text[nameStart - 1])) --nameStart;
        if (!IsSecretName(text.substr(nameStart, i - 1 - nameStart))) continue;
        size_t valueEnd = i;
        while (valueEnd < text.size() && !IsFormValueEnd(text[valueEnd])) ++valueEnd;
        // An empty value stays empty, which lets the log show that nothing was sent. The separator
        // after the value is copied by the next round.
        if (valueEnd > i) out += "***";
        i = valueEnd;
    }
    return out;
}

// Index just past the string that starts with the quote at `open`, or npos when unterminated.
size_t SkipJsonString(std::string_view text, size_t open) {
    for (size_t i = open + 1; i < text.size(); ++i) {
        // Steps over the escaped character too, so an escaped quote does not end the string.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
}

size_t SkipSpace(std::string_view text, size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// {"token":"x","code":123} -> {"token":"***","code":"***"}
std::string RedactJson(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        const size_t end = SkipJsonString(text, i);
        // With no closing quote there is no complete name to judge, so the rest is copied as it
        // stands.
        if (end == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const std::string_view name = text.substr(i + 1, end - i - 2);
        out.append(text.substr(i, end - i));
        i = end;
        const size_t colon = SkipSpace(text, i);
        // The colon is what tells a name from a value: in {"type":"token"} the second string is
        // followed by a brace and is just copied.
        if (colon >= text.size() || text[colon] != ':' || !IsSecretName(name)) continue;
        const size_t value = SkipSpace(text, colon + 1);
        out.append(text.substr(i, value - i));
        i = value;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            const size_t valueEnd = SkipJsonString(text, i);
            out += "\"***\"";
            // A secret cut off before its closing quote is masked through to the end of the text.
            i = valueEnd == std::string_view::npos ? text.size() : valueEnd;
        } else if (text[i] != '{' && text[i] != '[') {
            // A number or literal (an OTP is often sent as a number).
            size_t valueEnd = i;
            // In {"code":123} the value starts at offset 8 and the scan stops at the brace at 11;
            // the mask is written as a string, so the result still reads as JSON.
            while (valueEnd < text.size() && text[valueEnd] != ',' && text[valueEnd] != '}' &&
                   text[valueEnd] != ']' && !std::isspace(static_cast<unsigned char>(text[valueEnd])))
                ++valueEnd;
            out += "\"***\"";
            i = valueEnd;
        }
    }
    return out;
}

}  // namespace

void Log::OpenFile(const std::string& folder) {
    std::error_code error;
    // The error is not examined here; if the folder is missing, fopen fails and that is what gets
    // reported.
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / "puzzlewick.log").string();
    std::FILE* opened = std::fopen(path.c_str(), "a");
    {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.file) std::fclose(state.file);
        // Stored even when null: after a failed open the earlier file is closed and lines go to
        // stderr.
        state.file = opened;
    }
    // Must stay outside the block above, since Write locks the same mutex and std::mutex is not
    // recursive.
    if (!opened) Write(LogLevel::Error, "Log: cannot open " + path + ", writing to stderr only");
}

void Log::Close() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
}

void Log::SetEcho(bool toStderr) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = toStderr;
}

void Log::SetMinimumLevel(LogLevel level) {
    State().minimum = level;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level < state.minimum) return;
    // The line is built before the lock is taken, so other threads wait only for the output
    // itself.
    std::string line = Timestamp();
    line += " [";
    line += LevelName(level);
    line += "] ";
    line.append(message);

    std::lock_guard lock(state.mutex);
    if (state.file) {
        std::fprintf(state.file, "%s\n", line.c_str());
        // Flushed per line: the lines before a crash are the ones worth reading.
        std::fflush(state.file);
    }
    if (!state.file || state.echo) std::fprintf(stderr, "%s\n", line.c_str());
    // The move empties `line`, so it has to follow both prints.
    state.recent.push_back(std::move(line));
    // One line goes in per call, so dropping one is enough to stay at 512.
    if (state.recent.size() > kRecentCapacity) state.recent.pop_front();
}

std::string Log::Recent(size_t maxLines) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Asking for more than is kept returns everything there is, oldest line first.
    const size_t count = std::min(maxLines, state.recent.size());
    std::string out;
    for (auto it = state.recent.end() - static_cast<std::ptrdiff_t>(count); it != state.recent.end(); ++it) {
        out += *it;
        out += '\n';
    }
    return out;
}

std::string Log::Redact(std::string_view text) {
    // The form pass runs over the JSON result and catches pairs inside string values:
    // {"url":"?code=5"} passes the first step unchanged, as "url" is no secret name, and the
    // second turns it into {"url":"?code=***"}.
    return RedactForm(RedactJson(text));
}

}  // namespace pw
