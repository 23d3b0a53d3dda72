#pragma once
// The player's persistent key/value store: integers, floats and texts by key.
//
// Every value lives in memory, so a read returns what was last written whatever happens to
// the file. Writes go to an SQLite file in the player's data folder (WAL journal, synchronous
// commits) on a writer thread of their own: a setter returns once its change is on the disk,
// so nothing is lost when the process is killed, unless another program holds the file's
// write lock. Then the setter returns at once, the frame goes on, and the writer keeps
// retrying with a long bounded wait; until it gets through, `saveProblem()` says why, for the
// player to see. The destructor waits (bounded) for the last writes.
//
// A key holds one value; writing a key with another type replaces it. Reading a key of
// another type, or a missing key, yields the default. Another process's writes are seen at
// the next start; best results written with `Batch::RaiseInt` are never lowered by either.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pw {

class StoredSettings {
public:
    using Value = std::variant<int, float, std::string>;

    // Several changes that reach the file in one transaction: all of them, or none.
    class Batch {
    public:
        Batch& SetInt(std::string_view key, int value);
        Batch& SetFloat(std::string_view key, float value);
        Batch& SetString(std::string_view key, std::string_view value);
        // Keeps the larger of the stored integer and `value`, checked inside the transaction,
        // so a best result is never lowered, whichever copy of the game wrote it.
        Batch& RaiseInt(std::string_view key, int value);
        Batch& DeleteKey(std::string_view key);
        bool empty() const { return changes.empty(); }

        enum class Kind { Set, Raise, Delete, DeleteAll };
        struct Change {
            Kind kind;
            std::string key;
            Value value;
        };
        std::vector<Change> changes;
    };

    // How long the store waits for another program's write lock.
    struct Patience {
        std::chrono::milliseconds lockWait{10000};  // one attempt of the writer
        std::chrono::milliseconds retryPause{1000}; // between failed attempts
        std::chrono::milliseconds exitWait{10000};  // for the last writes, when the store closes
    };

    // Opens (creating when needed) "settings.db" in `folder`, creating the folder too.
    // A damaged file, or one that is not ours, is moved aside (settings.db.corrupt-N) and a
    // fresh one started; a read-only file is read and left untouched. When no file can be
    // written, the values live in memory for this run. Each of these is said on stderr, and
    // play goes on.
    explicit StoredSettings(const std::string& folder);
    StoredSettings(const std::string& folder, Patience patience);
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
    // Goes up with every change to the values: whoever shows a stored value reads it again
    // only when this has moved, instead of a locked lookup every frame.
    uint64_t changes() const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Write(Batch batch);
    // Returns once every write so far has reached the file, or could not (see saveProblem).
    void Save();

    bool persistent() const;  // false when working in memory
    const std::string& path() const;
    // Empty while everything written has reached the file (or the store is in memory by
    // choice); otherwise why progress is not being saved, in the player's words.
    std::string saveProblem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace pw
