#pragma once
// The game's shipped resources by path: "Levels/3" is resources/Levels/3.txt,
// "Targets/Level3" is resources/Targets/Level3.json, "Prefabs/Effects/ItemExpl" is
// resources/Prefabs/Effects/ItemExpl.json, "Scenes/game" is resources/Scenes/game.json.
// Paths are the game's own, never a player's or a server's: a path that tries to leave
// the resource folder ("..", absolute) is refused. Every file is read through
// ReadBoundedFile, so a FIFO, a device or a huge file is refused rather than read.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/JsonText.h"

namespace pw {

// Level texts, goal lists, templates and scenes are a few kilobytes; a file beyond this is
// a mistake (or /dev/zero) and is refused before it is read.
inline constexpr size_t kMaxResourceBytes = size_t{1} << 20;

// The whole of a regular file of at most `maxBytes` bytes. Anything else (missing, a
// directory, a FIFO, a device, too large, unreadable) gives nullopt and `error` =
// "cannot read FILE: <why>". A FIFO is opened without blocking, so no writer is waited for.
std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, std::string& error,
                                           size_t maxBytes = kMaxResourceBytes);

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& root() const { return rootDir; }
    // The text of the first existing file among the path with ".txt", ".json" or no extension.
    std::optional<std::string> Text(std::string_view path) const;
    // The same; when there is such a file but it cannot be read, `error` says why (it is
    // left empty when no file exists at all).
    std::optional<std::string> Text(std::string_view path, std::string& error) const;
    // A parsed JSON resource ("Prefabs/...", "Scenes/...", "Targets/..."), cached after the
    // first read; nullopt (logged with file, line, column and field) when missing or malformed.
    const nlohmann::json* Json(std::string_view path) const;
    // The same document with the places of its values, for readers that report a field.
    const JsonDocument* Document(std::string_view path) const;
    // The file a path names in messages: the designer's file behind an override, else the
    // resource file found ("Levels/3.txt"), else the path itself.
    std::string SourceName(std::string_view path) const;
    // Lets a designer's level file outside the resources stand in for "Levels/N" and
    // "Targets/LevelN" (the script runner's `level PATH.txt`); `origin` is that file's name.
    void Override(std::string path, std::string text, std::string origin = {});
    void ClearOverrides() { overrides.clear(); }
    // Absolute file for a picture "art/NAME.svg" and the like, or empty when missing.
    std::filesystem::path File(std::string_view relative) const;

private:
    struct Overridden {
        std::string text;
        std::string origin;
    };
    // The first candidate that exists, of any type, so that reading it can say what is wrong
    // with a FIFO or a folder instead of the file seeming missing.
    std::optional<std::filesystem::path> Locate(std::string_view path, std::initializer_list<const char*> extensions) const;
    // Templates are looked up by path for every piece and effect made; these maps are
    // searched with the caller's text as it is, without copying it into a string first.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    template <class T>
    using ByPath = std::unordered_map<std::string, T, PathHash, std::equal_to<>>;
    std::filesystem::path rootDir;
    ByPath<Overridden> overrides;
    // Parsed documents by path; null where the resource is missing or malformed. Documents
    // read from files are shared by every Resources of the process (see Document).
    mutable ByPath<std::shared_ptr<const JsonDocument>> jsonCache;
};

}  // namespace pw
