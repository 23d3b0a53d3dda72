#include "platform/SettingsFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Log.h"

namespace pw {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Stored in the `type` column, so a key written as one type never reads back as another.
enum class ValueType { Int = 1, Float = 2, String = 3 };

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value) WITHOUT ROWID";

// The journals SQLite keeps beside a database. Each belongs to its database only: beside a
// fresh file, SQLite would replay an old one into it.
constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};

// Far more damaged copies than anyone keeps; past this the folder needs a person, not a loop.
constexpr int kMaxAsideNames = 100;

struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Resets the statement on every path out, so the next use starts clean and no read
// transaction is left open.
class Use {
public:
    explicit Use(const Statement& s) : stmt(s.get()) {}
    ~Use() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* stmt;
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

int Primary(int code) { return code & 0xff; }
bool IsBusy(int code) { return Primary(code) == SQLITE_BUSY || Primary(code) == SQLITE_LOCKED; }
bool IsDamage(int code) { return Primary(code) == SQLITE_CORRUPT || Primary(code) == SQLITE_NOTADB; }
bool IsReadOnly(int code) { return Primary(code) == SQLITE_READONLY; }

bool Exists(const std::string& file) {
    std::error_code error;
    return fs::symlink_status(file, error).type() != fs::file_type::not_found;
}

// settings.db.corrupt-1, -2, ...: every damaged file is kept for whoever wants to look. The
// name must be free for the journals too, or one of them could not follow its database.
std::string FreeAsideName(const std::string& file) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string candidate = file + ".corrupt-" + std::to_string(n);
        bool taken = Exists(candidate);
        for (const char* journal : kJournals) taken = taken || Exists(candidate + journal);
        if (!taken) return candidate;
    }
    return {};
}

// Moves `from` to `to`, or failing that deletes it; false when it is still in place.
bool MoveOrRemove(const std::string& from, const std::string& to) {
    if (!Exists(from)) return true;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    Log::Warning("StoredSettings: cannot move " + from + " to " + to + ": " + error.message());
    fs::remove(from, error);
    if (!error) return true;
    Log::Error("StoredSettings: cannot remove " + from + ": " + error.message());
    return false;
}

// Held on the data folder while a copy of the game opens its settings file. Opening looks
// at files another copy may be creating at that moment (a journal seen without its database
// is cleared as an orphan; a half-made file fails its check and is moved aside), so copies
// starting together take turns; once open, SQLite's own locks keep them apart.
class FolderLock {
public:
    FolderLock(const std::string& folder, Clock::time_point deadline)
        : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0) return;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            if (Clock::now() >= deadline) {
                Log::Error("StoredSettings: another copy of the game is still opening " + folder + "; going on without waiting");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock() {
        if (fd >= 0) ::close(fd);  // closing lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

}  // namespace

void TellOnStderr(std::string_view message) {
    Log::Error("StoredSettings: " + std::string(message));
    std::fprintf(stderr, "puzzlewick: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

struct SettingsFile::Handles {
    // Declared after the database, so they are finalized before it closes.
    Database db;
    Statement set, raise, remove, removeAll;
};

SettingsFile::SettingsFile(const std::string& folder, std::chrono::milliseconds lockWait)
    : target((fs::path(folder) / "settings.db").string()), handles(std::make_unique<Handles>()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        GiveUp("cannot create the data folder " + folder + " (" + error.message() + ")");
        return;
    }
    deadline = Clock::now() + lockWait;
    const FolderLock opening(folder, deadline);
    if (!Exists(target) && !ClearOrphanJournals()) return;

    std::string detail;
    Verdict verdict = Open(detail);
    if (verdict == Verdict::Damaged || verdict == Verdict::Foreign) {
        const char* what = verdict == Verdict::Damaged ? " is damaged (" : " is not a Puzzlewick settings file (";
        std::string aside;
        // Moved while still open: closing the last connection deletes a WAL SQLite cannot
        // use, and the journal of a damaged file may be all that is left of its last results.
        const bool moved = MoveAside(aside);
        Close();
        if (!moved) {
            GiveUp(target + what + detail + ") and cannot be moved aside");
            return;
        }
        TellOnStderr(target + what + detail + "); it was moved to " + aside + " and a fresh one started");
        deadline = Clock::now() + lockWait;
        verdict = Open(detail);
    }
    if (verdict == Verdict::Failed && Exists(target)) {
        Close();
        std::string unchangeable;
        if (OpenUnchangeable(unchangeable) == Verdict::ReadOnly) verdict = Verdict::ReadOnly;
    }
    switch (verdict) {
        case Verdict::Ours:
            state = Mode::Writable;
            return;
        case Verdict::ReadOnly:
            state = Mode::ReadOnly;
            trouble = "the settings file is read-only";
            TellOnStderr(target + " is read-only: the progress in it is used, but nothing new will be saved "
                         "this run (make the file and its folder writable to keep new results)");
            return;
        default:
            Close();
            GiveUp("cannot use " + target + " (" + detail + ")");
            return;
    }
}

SettingsFile::~SettingsFile() { Close(); }

void SettingsFile::GiveUp(const std::string& why) {
    state = Mode::Unusable;
    trouble = "the settings file cannot be used";
    TellOnStderr(why + "; progress is kept in memory for this run only");
}

std::string SettingsFile::Describe(int code) const {
    std::string text = sqlite3_errstr(code);
    sqlite3* db = handles->db.get();
    if (db && sqlite3_errcode(db) != SQLITE_OK && text != sqlite3_errmsg(db)) text += ": " + std::string(sqlite3_errmsg(db));
    return text;
}

int SettingsFile::OnBusy(void* self, int count) {
    auto* file = static_cast<SettingsFile*>(self);
    if (count == 0 && file->onWait) file->onWait();
    const auto now = Clock::now();
    if (now >= file->deadline) return 0;
    // Short naps first: most locks are a commit of the other copy, over in a millisecond or two.
    const auto nap = std::chrono::milliseconds(std::min(count + 1, 25));
    std::this_thread::sleep_for(std::min<Clock::duration>(nap, file->deadline - now));
    return 1;
}

// SQLite gives up on some locks at once rather than call the busy handler, where waiting
// could deadlock (the switch to WAL, recovery after a crash): two first starts at the same
// moment would both fail. Those steps are retried here until the same deadline.
int SettingsFile::Retry(const std::function<int()>& step) const {
    while (true) {
        const int code = step();
        if (!IsBusy(code) || Clock::now() >= deadline) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int SettingsFile::Exec(const char* sql) const {
    return sqlite3_exec(handles->db.get(), sql, nullptr, nullptr, nullptr);
}

int SettingsFile::CheckIntegrity(std::string& verdict) const {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(handles->db.get(), "PRAGMA integrity_check(1)", -1, &raw, nullptr);
    Statement check(raw);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(check.get());
    if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    verdict = text ? text : "";
    return SQLITE_OK;
}

// What the file holds: our `settings` table of three columns, nothing at all (a fresh file,
// perhaps being created by another copy this very moment), or tables of someone else.
int SettingsFile::ReadSchema(Schema& schema) const {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(handles->db.get(),
                                  "SELECT (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'),"
                                  " (SELECT group_concat(name || ':' || pk, ',') FROM pragma_table_info('settings'))",
                                  -1, &raw, nullptr);
    Statement query(raw);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(query.get());
    if (code != SQLITE_ROW) return code;
    const int tables = sqlite3_column_int(query.get(), 0);
    const auto* columns = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 1));
    if (!columns) schema = tables == 0 ? Schema::Empty : Schema::Foreign;
    else schema = std::string_view(columns) == "key:1,type:0,value:0" ? Schema::Ours : Schema::Foreign;
    return SQLITE_OK;
}

SettingsFile::Verdict SettingsFile::Open(std::string& detail) {
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    handles->db.reset(raw);
    auto fail = [&](int failed) {
        detail = Describe(failed);
        return IsDamage(failed) ? Verdict::Damaged : Verdict::Failed;
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3* db = handles->db.get();
    sqlite3_extended_result_codes(db, 1);
    // Set before anything else touches the file: every later step may meet another copy's lock.
    sqlite3_busy_handler(db, &SettingsFile::OnBusy, this);

    // Looked at before anything is changed: a file that is damaged or not ours is moved aside
    // as it was found, journal and all.
    if (const Verdict checked = Check(detail); checked != Verdict::Ours) return checked;
    Schema schema = Schema::Foreign;
    code = Retry([&] { return ReadSchema(schema); });
    if (code != SQLITE_OK) return fail(code);
    if (schema == Schema::Foreign) {
        detail = "it holds tables of another program";
        return Verdict::Foreign;
    }
    if (sqlite3_db_readonly(db, "main") == 1) return Verdict::ReadOnly;

    // FULL makes every commit fsync the WAL, so a change has reached the disk when its commit
    // returns: it survives a killed process and a power cut alike.
    code = Retry([&] { return Exec("PRAGMA journal_mode=WAL"); });
    if (code != SQLITE_OK) return IsReadOnly(code) ? Verdict::ReadOnly : fail(code);
    code = Exec("PRAGMA synchronous=FULL");
    if (code != SQLITE_OK) return fail(code);
    if (schema == Schema::Empty) {
        // The check and the creation in one write transaction: of two first starts, one
        // creates the table and the other finds it made. A file that already holds the table
        // needs no write lock to open, so a start goes on while another copy is writing.
        code = Retry([&] { return Exec("BEGIN IMMEDIATE"); });
        if (code == SQLITE_OK) code = ReadSchema(schema);
        if (code == SQLITE_OK && schema == Schema::Empty) code = Exec(kCreate);
        if (code == SQLITE_OK) code = Retry([&] { return Exec("COMMIT"); });
        if (code != SQLITE_OK) {
            const Verdict failed = IsReadOnly(code) ? Verdict::ReadOnly : fail(code);
            Exec("ROLLBACK");
            return failed;
        }
        if (schema == Schema::Foreign) {
            detail = "it holds tables of another program";
            return Verdict::Foreign;
        }
    }
    code = Prepare();
    if (code != SQLITE_OK) return fail(code);
    return Verdict::Ours;
}

// The full check, not the quick one: only it sees keys out of order, which make lookups
// miss rows that are there. The file is small, so it costs a few milliseconds once per start.
SettingsFile::Verdict SettingsFile::Check(std::string& detail) {
    std::string verdict;
    const int code = Retry([&] { return CheckIntegrity(verdict); });
    if (code != SQLITE_OK) {
        detail = Describe(code);
        return IsDamage(code) ? Verdict::Damaged : Verdict::Failed;
    }
    if (verdict == "ok") return Verdict::Ours;
    // One line for stderr: the check's report comes in lines of its own.
    for (char& c : verdict)
        if (c == '\n') c = ' ';
    detail = verdict;
    return Verdict::Damaged;
}

// A file in a folder the player cannot write holds their progress all the same, but SQLite
// cannot open it in WAL mode without making its shared-memory file beside it. Once cleanly
// closed (no journal left), the file alone is the whole truth and is read as it stands.
SettingsFile::Verdict SettingsFile::OpenUnchangeable(std::string& detail) {
    for (const char* journal : kJournals)
        if (Exists(target + journal)) return Verdict::Failed;
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(target).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    handles->db.reset(raw);
    if (code != SQLITE_OK) return Verdict::Failed;
    sqlite3_extended_result_codes(handles->db.get(), 1);
    if (const Verdict checked = Check(detail); checked != Verdict::Ours) return checked;
    Schema schema = Schema::Foreign;
    if (ReadSchema(schema) != SQLITE_OK || schema == Schema::Foreign) return Verdict::Failed;
    return Verdict::ReadOnly;
}

int SettingsFile::Prepare() {
    auto one = [&](Statement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(handles->db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return code;
    };
    int code = one(handles->set, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)");
    // The right-hand sides see the row as it was, so `type` here is the old type.
    if (code == SQLITE_OK)
        code = one(handles->raise,
                   "INSERT INTO settings(key, type, value) VALUES(?1, 1, ?2) ON CONFLICT(key) DO UPDATE SET"
                   " value = CASE WHEN type = 1 AND value >= excluded.value THEN value ELSE excluded.value END, type = 1");
    if (code == SQLITE_OK) code = one(handles->remove, "DELETE FROM settings WHERE key = ?1");
    if (code == SQLITE_OK) code = one(handles->removeAll, "DELETE FROM settings");
    return code;
}

void SettingsFile::Close() {
    handles->set.reset();
    handles->raise.reset();
    handles->remove.reset();
    handles->removeAll.reset();
    handles->db.reset();
}

// Journals left behind without their database (it was moved or deleted by hand) would be
// replayed into the fresh file; they go first, and if they cannot, no fresh file is made.
bool SettingsFile::ClearOrphanJournals() {
    bool any = false;
    for (const char* journal : kJournals) any = any || Exists(target + journal);
    if (!any) return true;
    const std::string aside = FreeAsideName(target);
    bool cleared = true;
    for (const char* journal : kJournals)
        cleared = MoveOrRemove(target + journal, aside.empty() ? target + journal : aside + journal) && cleared;
    if (!cleared) GiveUp("an old journal of " + target + " has no database and cannot be moved or removed");
    return cleared;
}

bool SettingsFile::MoveAside(std::string& aside) {
    aside = FreeAsideName(target);
    if (aside.empty()) {
        Log::Error("StoredSettings: " + std::to_string(kMaxAsideNames) + " damaged copies already beside " + target +
                   "; remove some");
        return false;
    }
    std::error_code error;
    fs::rename(target, aside, error);
    if (error) {
        Log::Error("StoredSettings: cannot move " + target + " aside: " + error.message());
        return false;
    }
    // The journals belong to the damaged file; a journal that can neither follow it nor be
    // removed keeps the fresh file from being made at all.
    bool cleared = true;
    for (const char* journal : kJournals) cleared = MoveOrRemove(target + journal, aside + journal) && cleared;
    if (cleared) Log::Warning("StoredSettings: moved the damaged settings to " + aside);
    return cleared;
}

bool SettingsFile::ReadAll(StoredValues& into) {
    if (state == Mode::Unusable) return false;
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(handles->db.get(), "SELECT key, type, value FROM settings", -1, &raw, nullptr);
    Statement rows(raw);
    if (code != SQLITE_OK) {
        Log::Error("StoredSettings: cannot read " + target + ": " + Describe(code));
        return false;
    }
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        const auto* keyText = static_cast<const char*>(sqlite3_column_blob(row, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        switch (static_cast<ValueType>(sqlite3_column_int(row, 1))) {
            case ValueType::Int: into[key] = sqlite3_column_int(row, 2); break;
            case ValueType::Float:
                // SQLite stores a NaN as NULL; nothing else of ours ever does.
                into[key] = sqlite3_column_type(row, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                       : static_cast<float>(sqlite3_column_double(row, 2));
                break;
            case ValueType::String: {
                const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 2));
                into[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
                break;
            }
            default: Log::Warning("StoredSettings: ignoring \"" + key + "\", of an unknown type"); break;
        }
    }
    if (code != SQLITE_DONE) {
        Log::Error("StoredSettings: cannot read " + target + ": " + Describe(code));
        return false;
    }
    return true;
}

int SettingsFile::Apply(const StoredSettings::Batch::Change& change) {
    using Kind = StoredSettings::Batch::Kind;
    const Statement& stmt = change.kind == Kind::Set       ? handles->set
                            : change.kind == Kind::Raise   ? handles->raise
                            : change.kind == Kind::Delete  ? handles->remove
                                                           : handles->removeAll;
    Use use(stmt);
    if (change.kind != Kind::DeleteAll) BindText(stmt.get(), 1, change.key);
    if (change.kind == Kind::Raise) sqlite3_bind_int(stmt.get(), 2, std::get<int>(change.value));
    if (change.kind == Kind::Set) {
        if (const int* i = std::get_if<int>(&change.value)) {
            sqlite3_bind_int(stmt.get(), 2, static_cast<int>(ValueType::Int));
            sqlite3_bind_int(stmt.get(), 3, *i);
        } else if (const float* f = std::get_if<float>(&change.value)) {
            sqlite3_bind_int(stmt.get(), 2, static_cast<int>(ValueType::Float));
            sqlite3_bind_double(stmt.get(), 3, *f);
        } else {
            sqlite3_bind_int(stmt.get(), 2, static_cast<int>(ValueType::String));
            BindText(stmt.get(), 3, std::get<std::string>(change.value));
        }
    }
    const int code = sqlite3_step(stmt.get());
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

bool SettingsFile::Commit(const std::vector<StoredSettings::Batch>& batches, std::chrono::milliseconds lockWait,
                          const std::function<void()>& waiting, std::string& why) {
    if (state != Mode::Writable) {
        why = trouble;
        return false;
    }
    deadline = Clock::now() + lockWait;
    onWait = waiting;
    int code = Retry([&] { return Exec("BEGIN IMMEDIATE"); });
    for (const StoredSettings::Batch& batch : batches)
        for (const StoredSettings::Batch::Change& change : batch.changes)
            if (code == SQLITE_OK) code = Apply(change);
    if (code == SQLITE_OK) code = Retry([&] { return Exec("COMMIT"); });
    onWait = {};
    if (code == SQLITE_OK) return true;

    const std::string detail = Describe(code);
    if (sqlite3_get_autocommit(handles->db.get()) == 0) Exec("ROLLBACK");
    if (IsBusy(code)) why = "another program is using the settings file";
    else if (Primary(code) == SQLITE_FULL) why = "the disk is full";
    else if (IsReadOnly(code)) why = "the settings file has become read-only";
    else why = "the settings file cannot be written";
    Log::Error("StoredSettings: writing " + target + " failed: " + detail);
    return false;
}

}  // namespace pw
