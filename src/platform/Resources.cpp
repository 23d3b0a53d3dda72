#include "platform/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

std::optional<JsonDocument> Parse(const std::string& name, std::string_view text) {
    JsonProblem problem;
    auto document = ParseJson(text, problem);
    if (!document) Log::Error("Resources: " + name + (problem.line > 0 ? " " : ": ") + problem.Describe());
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
    if (const auto found = overrides.find(std::string(path)); found != overrides.end()) return found->second.text;
    const auto file = Locate(path, {".txt", ".json", ""});
    if (!file) return std::nullopt;
    return ReadBoundedFile(*file, error);
}

const nlohmann::json* Resources::Json(std::string_view path) const {
    const JsonDocument* document = Document(path);
    return document ? &document->value : nullptr;
}

const JsonDocument* Resources::Document(std::string_view path) const {
    std::string key(path);
    const auto overridden = overrides.find(key);
    if (overridden != overrides.end()) key = OverrideCacheKey(path);
    if (const auto cached = jsonCache.find(key); cached != jsonCache.end())
        return cached->second ? &*cached->second : nullptr;

    std::optional<JsonDocument> parsed;
    if (overridden != overrides.end()) {
        parsed = Parse(SourceName(path), overridden->second.text);
    } else if (const auto file = Locate(path, {".json", ""})) {
        std::string error;
        if (const auto text = ReadBoundedFile(*file, error)) parsed = Parse(file->string(), *text);
        else Log::Error("Resources: " + error);
    } else {
        Log::Error("Resources: no JSON resource " + std::string(path));
    }
    // Failures are cached too, so a missing template is reported once and not every frame.
    const auto& entry = jsonCache.emplace(std::move(key), std::move(parsed)).first->second;
    return entry ? &*entry : nullptr;
}

std::string Resources::SourceName(std::string_view path) const {
    if (const auto found = overrides.find(std::string(path)); found != overrides.end())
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
