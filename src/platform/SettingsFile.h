#pragma once
// The SQLite file behind StoredSettings (only StoredSettings uses it). Opening checks the
// whole file, moves a damaged file or one that is not ours aside together with its journal,
// and tells a read-only file apart; then it reads every value and commits batches of changes,
// one transaction per commit. One thread uses it at a time: the opener, then the writer.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StoredSettings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pw {

using StoredValues = std::map<std::string, StoredSettings::Value, std::less<>>;

// Puts a line in front of the player on stderr (and in the log): what became of their
// settings file is theirs to know, not only the developer's.
void TellOnStderr(std::string_view message);

class SettingsFile {
public:
    enum class Mode { Writable, ReadOnly, Unusable };

    // Opens `folder`/settings.db, creating both when needed, and waits at most `lockWait`
    // for other copies of the game opening it at the same moment.
    SettingsFile(const std::string& folder, std::chrono::milliseconds lockWait);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    Mode mode() const { return state; }
    const std::string& path() const { return target; }
    // For a read-only or unusable file: why nothing is saved, in the player's words. Empty otherwise.
    const std::string& problem() const { return trouble; }

    // Every stored value; false (logged) when the file cannot be read.
    bool ReadAll(StoredValues& into);

    // Applies every change of `batches` in one transaction. Waits at most `lockWait` for
    // another program's write lock, calling `waiting` when the wait begins. On failure the
    // file is unchanged, `why` says why in the player's words and the log has the details.
    bool Commit(const std::vector<StoredSettings::Batch>& batches, std::chrono::milliseconds lockWait,
                const std::function<void()>& waiting, std::string& why);

private:
    enum class Verdict { Ours, ReadOnly, Damaged, Foreign, Failed };
    enum class Schema { Ours, Empty, Foreign };
    struct Handles;

    Verdict Open(std::string& detail);
    Verdict OpenUnchangeable(std::string& detail);
    Verdict Check(std::string& detail);
    int Retry(const std::function<int()>& step) const;
    int Exec(const char* sql) const;
    int CheckIntegrity(std::string& verdict) const;
    int ReadSchema(Schema& schema) const;
    int Prepare();
    int Apply(const StoredSettings::Batch::Change& change);
    void Close();
    bool MoveAside(std::string& aside);
    bool ClearOrphanJournals();
    void GiveUp(const std::string& why);
    std::string Describe(int code) const;
    static int OnBusy(void* self, int count);

    std::string target;
    std::unique_ptr<Handles> handles;
    Mode state = Mode::Unusable;
    std::string trouble;
    std::chrono::steady_clock::time_point deadline;
    std::function<void()> onWait;
};

}  // namespace pw
