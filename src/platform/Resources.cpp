#include "platform/Resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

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

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

std::optional<nlohmann::json> Parse(std::string_view name, const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        Log::Error("Resources: " + std::string(name) + " is not valid JSON: " + error.what());
        return std::nullopt;
    }
}

}  // namespace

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
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::Text(std::string_view path) const {
    if (const auto found = overrides.find(std::string(path)); found != overrides.end()) return found->second;
    const auto file = Locate(path, {".txt", ".json", ""});
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

const nlohmann::json* Resources::Json(std::string_view path) const {
    std::string key(path);
    const auto overridden = overrides.find(key);
    if (overridden != overrides.end()) key = OverrideCacheKey(path);
    if (const auto cached = jsonCache.find(key); cached != jsonCache.end())
        return cached->second ? &*cached->second : nullptr;

    std::optional<nlohmann::json> parsed;
    if (overridden != overrides.end()) {
        parsed = Parse(path, overridden->second);
    } else if (const auto file = Locate(path, {".json", ""})) {
        if (const auto text = ReadFile(*file)) parsed = Parse(file->string(), *text);
        else Log::Error("Resources: cannot read " + file->string());
    } else {
        Log::Error("Resources: no JSON resource " + std::string(path));
    }
    // Failures are cached too, so a missing template is reported once and not every frame.
    const auto& entry = jsonCache.emplace(std::move(key), std::move(parsed)).first->second;
    return entry ? &*entry : nullptr;
}

void Resources::Override(std::string path, std::string text) {
    jsonCache.erase(OverrideCacheKey(path));
    overrides.insert_or_assign(std::move(path), std::move(text));
}

std::filesystem::path Resources::File(std::string_view relative) const {
    const auto file = Locate(relative, {""});
    if (!file) return {};
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*file, error);
    return error ? *file : absolute;
}

}  // namespace pw
