#pragma once
// The game's shipped resources by path: "Levels/3" is resources/Levels/3.txt,
// "Targets/Level3" is resources/Targets/Level3.json, "Prefabs/Effects/ItemExpl" is
// resources/Prefabs/Effects/ItemExpl.json, "Scenes/game" is resources/Scenes/game.json.
// Paths are the game's own, never a player's or a server's: a path that tries to leave
// the resource folder ("..", absolute) is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace pw {

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& root() const { return rootDir; }
    // The text of the first existing file among the path with ".txt", ".json" or no extension.
    std::optional<std::string> Text(std::string_view path) const;
    // A parsed JSON resource ("Prefabs/...", "Scenes/...", "Targets/..."), cached after the
    // first read; nullopt (logged with the reason) when missing or malformed.
    const nlohmann::json* Json(std::string_view path) const;
    // Lets a designer's level file outside the resources stand in for "Levels/N" and
    // "Targets/LevelN" (the script runner's `level PATH.txt`).
    void Override(std::string path, std::string text);
    void ClearOverrides() { overrides.clear(); }
    // Absolute file for a picture "art/NAME.svg" and the like, or empty when missing.
    std::filesystem::path File(std::string_view relative) const;

private:
    std::optional<std::filesystem::path> Locate(std::string_view path, std::initializer_list<const char*> extensions) const;
    std::filesystem::path rootDir;
    std::unordered_map<std::string, std::string> overrides;
    mutable std::unordered_map<std::string, std::optional<nlohmann::json>> jsonCache;
};

}  // namespace pw
