#include "platform/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace pw {

namespace {

// Parsed overrides live in the same cache as files, under a key no resource path can have.
std::string OverrideCacheKey(std::string_view path) {
    std::string key(1, '\0');
    key.append(path);
    return key;
}

bool IsInsideRoot(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    const std::filesystem::path relative{std::string(path)};
    if (relative.is_absolute() || relative.has_root_path()) return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

std::string Size(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::shared_ptr<const JsonDocument> Parse(const std::string& name, std::string_view text) {
    JsonProblem problem;
    auto document = ParseJson(text, problem);
    if (!document) {
        Log::Error("Resources: " + name + (problem.line > 0 ? " " : ": ") + problem.Describe());
        return nullptr;
    }
    return std::make_shared<const JsonDocument>(std::move(*document));
}

// A game started again in the same process (the bench, report workers, tests) reads the
// same scene and templates: files parsed once are kept for the whole process, each under
// its absolute name with the size and time of change it had, so a file written anew is
// read anew.
struct SharedDocument {
    uintmax_t size = 0;
    int64_t changed = 0;
    std::shared_ptr<const JsonDocument> document;
};

std::shared_ptr<const JsonDocument> ParseFileShared(const std::filesystem::path& file) {
    static std::mutex guard;
    static std::unordered_map<std::string, SharedDocument> documents;
    struct stat info {};
    const std::string name = file.string();
    const bool known = ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const int64_t changed = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (known) {
        std::lock_guard<std::mutex> lock(guard);
        const auto found = documents.find(name);
        if (found != documents.end() && found->second.size == static_cast<uintmax_t>(info.st_size) &&
            found->second.changed == changed)
            return found->second.document;
    }
    std::string error;
    const auto text = ReadBoundedFile(file, error);
    if (!text) {
        Log::Error("Resources: " + error);
        return nullptr;
    }
    auto document = Parse(name, *text);
    // Only a good read is shared: a failure is logged again by the next game that asks.
    if (document && known) {
        std::lock_guard<std::mutex> lock(guard);
        documents.insert_or_assign(name, SharedDocument{static_cast<uintmax_t>(info.st_size), changed, document});
    }
    return document;
}

}  // namespace

std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, std::string& error, size_t maxBytes) {
    const std::string name = file.string();
    auto refuse = [&](const std::string& why) {
        error = "cannot read " + name + ": " + why;
        return std::nullopt;
    };
    auto check = [&](const struct stat& info) -> std::optional<std::string> {
        if (!S_ISREG(info.st_mode)) return "it is " + KindOf(info.st_mode) + ", not a regular file";
        if (static_cast<uintmax_t>(info.st_size) > maxBytes)
            return "it has " + std::to_string(info.st_size) + " bytes, more than the " + Size(maxBytes) + " a game file may have";
        return std::nullopt;
    };
    // A device or FIFO is refused before it is opened. The file is opened without blocking
    // all the same and checked again on the descriptor, so one swapped in after the look
    // neither blocks the game waiting for a writer nor gets read.
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return refuse(std::strerror(errno));
    if (auto why = check(info)) return refuse(*why);
    FileDescriptor in{::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) return refuse(std::strerror(errno));
    if (::fstat(in.fd, &info) != 0) return refuse(std::strerror(errno));
    if (auto why = check(info)) return refuse(*why);

    // The file may grow while it is read; one byte past the limit is enough to know.
    std::string text;
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(in.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::strerror(errno));
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got == text.size() && got <= maxBytes) text.resize(std::min(maxBytes + 1, text.size() * 2));
    }
    if (got > maxBytes) return refuse("it grew past the " + Size(maxBytes) + " a game file may have");
    text.resize(got);
    return text;
}

Resources::Resources(std::filesystem::path root) : rootDir(std::move(root)) {}

std::optional<std::filesystem::path> Resources::Locate(std::string_view path,
                                                       std::initializer_list<const char*> extensions) const {
    if (!IsInsideRoot(path)) {
        Log::Warning("Resources: refused a path outside the resource folder: " + std::string(path));
        return std::nullopt;
    }
    for (const char* extension : extensions) {
        const std::filesystem::path candidate = rootDir / (std::string(path) + extension);
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::Text(std::string_view path) const {
    std::string ignored;
    return Text(path, ignored);
}

std::optional<std::string> Resources::Text(std::string_view path, std::string& error) const {
    if (const auto found = overrides.find(path); found != overrides.end()) return found->second.text;
    const auto file = Locate(path, {".txt", ".json", ""});
    if (!file) return std::nullopt;
    return ReadBoundedFile(*file, error);
}

const nlohmann::json* Resources::Json(std::string_view path) const {
    const JsonDocument* document = Document(path);
    return document ? &document->value : nullptr;
}

const JsonDocument* Resources::Document(std::string_view path) const {
    const auto overridden = overrides.find(path);
    if (overridden == overrides.end())
        if (const auto cached = jsonCache.find(path); cached != jsonCache.end()) return cached->second.get();
    std::string key = overridden != overrides.end() ? OverrideCacheKey(path) : std::string(path);
    if (const auto cached = jsonCache.find(key); cached != jsonCache.end()) return cached->second.get();

    std::shared_ptr<const JsonDocument> parsed;
    if (overridden != overrides.end()) {
        parsed = Parse(SourceName(path), overridden->second.text);
    } else if (const auto file = Locate(path, {".json", ""})) {
        parsed = ParseFileShared(*file);
    } else {
        Log::Error("Resources: no JSON resource " + std::string(path));
    }
    // Failures are cached too, so a missing template is reported once and not every frame.
    return jsonCache.emplace(std::move(key), std::move(parsed)).first->second.get();
}

std::string Resources::SourceName(std::string_view path) const {
    if (const auto found = overrides.find(path); found != overrides.end())
        return found->second.origin.empty() ? std::string(path) : found->second.origin;
    if (!IsInsideRoot(path)) return std::string(path);
    for (const char* extension : {".txt", ".json", ""}) {
        std::error_code error;
        if (std::filesystem::exists(rootDir / (std::string(path) + extension), error)) return std::string(path) + extension;
    }
    return std::string(path);
}

void Resources::Override(std::string path, std::string text, std::string origin) {
    jsonCache.erase(OverrideCacheKey(path));
    overrides.insert_or_assign(std::move(path), Overridden{std::move(text), std::move(origin)});
}

std::filesystem::path Resources::File(std::string_view relative) const {
    const auto file = Locate(relative, {""});
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return {};
    const auto absolute = std::filesystem::absolute(*file, error);
    return error ? *file : absolute;
}

}  // namespace pw
