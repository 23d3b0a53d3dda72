#pragma once
// The player's persistent key/value store: integers, floats and texts by key.
//
// Backed by an SQLite file in the player's data folder (WAL journal, synchronous writes),
// so a value is durable as soon as the setter returns and nothing is lost when the
// process is killed. A key holds one value; writing a key with another type replaces it.
// Reading a key of another type, or a missing key, yields the default.

#include <memory>
#include <string>
#include <string_view>

namespace pw {

class StoredSettings {
public:
    // Opens (creating when needed) "settings.db" in `folder`, creating the folder too.
    // When the file is corrupt, the store logs why, moves it aside (settings.db.corrupt-N)
    // and starts a fresh file; when no file can be used, it works in memory for this run.
    // Either way play goes on.
    explicit StoredSettings(const std::string& folder);
    // An in-memory store, for tools and tests that must leave no file behind.
    StoredSettings();
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes are already durable; kept for callers that follow the save-then-flush habit.
    void Save();

    bool persistent() const;  // false when working in memory
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace pw
