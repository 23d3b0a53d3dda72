/*
 * Reports the version, local time and data folder, checks web and mail addresses by syntax alone,
 * and hands web addresses to the desktop's browser. OpenURL checks the address first, then either
 * passes it to the recorder or starts xdg-open through two forks, learning the outcome from a
 * pipe. The recorder is process-wide state without a lock, shared by SetURLRecorder and OpenURL.
 */
#include "platform/SystemServices.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Log.h"

#ifndef PW_VERSION
#error "PW_VERSION must be defined by the build"
#endif

namespace pw {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Only a plain web address goes to the browser: no file:, javascript: or custom schemes,
// and nothing a launcher could read as an option or a second argument.
bool WebAddress(std::string_view url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://")) hostStart = 8;
    else if (StartsWithNoCase(url, "http://")) hostStart = 7;
    else return false;
    if (hostStart >= url.size() || url[hostStart] == '/') return false;
    // Bytes from 0x80 up pass, so raw UTF-8 is accepted. Refusing NUL also matters to OpenURL,
    // whose C-string argument would end there.
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Built on first use and returned by reference, so SetURLRecorder can replace it and OpenURL can
// test it in place.
std::function<void(const std::string&)>& URLRecorder() {
    static std::function<void(const std::string&)> recorder;
    return recorder;
}

bool IsAtext(char c) {
    static constexpr std::string_view symbols = "!#$%&'*+/=?^_`{|}~-";
    return std::isalnum(static_cast<unsigned char>(c)) || symbols.find(c) != std::string_view::npos;
}

bool IsLocalPart(std::string_view local) {
    // Refusing a leading dot also protects the loop: local[i - 1] is read only at a dot, which can
    // no longer be at index 0.
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
    for (size_t i = 0; i < local.size(); ++i) {
        if (local[i] == '.') {
            if (local[i - 1] == '.') return false;
        } else if (!IsAtext(local[i])) {
            return false;
        }
    }
    return true;
}

bool IsDomain(std::string_view domain) {
    if (domain.empty() || domain.size() > 253) return false;
    size_t labels = 0;
    std::string_view last;
    size_t start = 0;
    // The <= gives a trailing dot its own pass: for "a.com." start reaches 6, the size, and the
    // empty label is refused.
    while (start <= domain.size()) {
        size_t end = domain.find('.', start);
        if (end == std::string_view::npos) end = domain.size();
        const std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        ++labels;
        last = label;
        start = end + 1;
    }
    if (labels < 2 || last.size() < 2) return false;
    for (const char c : last)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string SystemServices::Version() {
    return PW_VERSION;
}

std::tm SystemServices::LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string SystemServices::LocalNowText() {
    const std::tm local = LocalNow();
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S", &local);
    return text.data();
}

std::string SystemServices::DefaultDataFolder() {
    // A relative XDG_DATA_HOME is invalid and must be ignored, or the folder would follow
    // the working directory.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/puzzlewick";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        // getpwuid returns static storage that a later call may overwrite, so the path is copied
        // at once.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) homeDir = entry->pw_dir;
    }
    if (homeDir.empty()) homeDir = ".";
    return homeDir + "/.local/share/puzzlewick";
}

bool SystemServices::IsWebAddress(std::string_view url) { return WebAddress(url); }

bool SystemServices::OpenURL(std::string_view url) {
    if (!WebAddress(url)) {
        Log::Warning("OpenURL: refused an address that is not http(s): " + Log::Redact(url));
        return false;
    }
    // Everything the children need is prepared before fork: after it only exec-safe calls.
    std::string address(url);
    if (URLRecorder()) {
        URLRecorder()(address);
        return true;
    }
    char program[] = "xdg-open";
    // execvp needs terminated strings and a null after the last argument; address is a terminated
    // copy, which url need not be.
    std::array<char*, 3> argv{program, address.data(), nullptr};

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        Log::Error("OpenURL: pipe failed");
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        Log::Error("OpenURL: fork failed");
        return false;
    }
    if (child == 0) {
        // Double fork: the browser is re-parented to init and never becomes our zombie.
        close(report[0]);
        // A new session detaches the browser from the game's terminal, so Ctrl-C there does not
        // reach it.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            // Saved before write, which may change errno.
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed twice.
            _exit(1);
        }
        if (grandchild == 0) {
            execvp(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(0);
    }
    // While the parent held its own write end, the read below could never see end of file.
    close(report[1]);
    int status = 0;
    // Reaps the middle process, which exits at once. Its status is not used, because the pipe
    // carries the result.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // Zero bytes mean the write ends closed without a report, so exec succeeded. True therefore
    // says that xdg-open started, not that a page appeared.
    if (got > 0) {
        Log::Error("OpenURL: could not start xdg-open (errno " + std::to_string(error) + ")");
        return false;
    }
    return true;
}

void SystemServices::SetURLRecorder(std::function<void(const std::string&)> recorder) {
    URLRecorder() = std::move(recorder);
}

bool SystemServices::IsMailAddress(std::string_view text) {
    // A separate limit is needed, since the longest parts together would allow 64 + 1 + 253 = 318.
    if (text.size() > 254) return false;
    const size_t at = text.find('@');
    // Exactly one @ may occur. A leading one leaves an empty local part, which IsLocalPart
    // refuses.
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    return IsLocalPart(text.substr(0, at)) && IsDomain(text.substr(at + 1));
}

}  // namespace pw
