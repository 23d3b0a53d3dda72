#include "platform/StoredSettings.h"

#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include <sqlite3.h>

#include "platform/Log.h"

namespace pw {

namespace {

// Stored in the `type` column, so a key written as one type never reads back as another.
enum class ValueType { Int = 1, Float = 2, String = 3 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value) WITHOUT ROWID";

// FULL makes every commit fsync the WAL, so a write has reached the disk when the setter
// returns: it survives a killed process and a power cut alike.
constexpr const char* kPragmas =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;";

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

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text(stmt, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// settings.db.corrupt-1, -2, ...: every damaged file is kept for whoever wants to look.
std::string FreeCorruptName(const std::string& file) {
    for (int n = 1;; ++n) {
        std::string candidate = file + ".corrupt-" + std::to_string(n);
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) && !error) return candidate;
    }
}

}  // namespace

struct StoredSettings::Impl {
    std::string file;  // empty when in memory
    std::mutex mutex;
    // Declared after the database, so they are finalized before it closes.
    Database db;
    Statement get, set, has, remove, removeAll;

    std::string Describe(int code) const {
        std::string text = sqlite3_errstr(code);
        if (db && sqlite3_errcode(db.get()) != SQLITE_OK && text != sqlite3_errmsg(db.get()))
            text += ": " + std::string(sqlite3_errmsg(db.get()));
        return text;
    }

    void Close() {
        get.reset();
        set.reset();
        has.reset();
        remove.reset();
        removeAll.reset();
        db.reset();
    }

    // Opens `target` (a file or ":memory:") and readies it for use; the SQLite result code
    // of the first failure, or SQLITE_OK.
    int Open(const std::string& target) {
        sqlite3* raw = nullptr;
        int code = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(raw);
        if (code == SQLITE_OK) code = sqlite3_extended_result_codes(db.get(), 1);
        // Another connection (a second instance, a tool) may hold the write lock briefly.
        if (code == SQLITE_OK) code = sqlite3_busy_timeout(db.get(), 2000);
        if (code == SQLITE_OK) code = sqlite3_exec(db.get(), kPragmas, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) code = sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) code = QuickCheck();
        if (code == SQLITE_OK) code = Prepare();
        return code;
    }

    // A damaged page elsewhere in the file would only show on some later read; the check
    // finds it now, while the file can still be moved aside before play depends on it.
    int QuickCheck() {
        Statement check;
        int code = PrepareOne(check, "PRAGMA quick_check", 0);
        if (code != SQLITE_OK) return code;
        code = sqlite3_step(check.get());
        if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        return verdict && std::string_view(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }

    int PrepareOne(Statement& statement, const char* sql, unsigned flags = SQLITE_PREPARE_PERSISTENT) {
        sqlite3_stmt* raw = nullptr;
        const int code = sqlite3_prepare_v3(db.get(), sql, -1, flags, &raw, nullptr);
        statement.reset(raw);
        return code;
    }

    int Prepare() {
        int code = PrepareOne(get, "SELECT type, value FROM settings WHERE key = ?1");
        if (code == SQLITE_OK)
            code = PrepareOne(set, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)");
        if (code == SQLITE_OK) code = PrepareOne(has, "SELECT 1 FROM settings WHERE key = ?1");
        if (code == SQLITE_OK) code = PrepareOne(remove, "DELETE FROM settings WHERE key = ?1");
        if (code == SQLITE_OK) code = PrepareOne(removeAll, "DELETE FROM settings");
        return code;
    }

    static void MoveAside(const std::string& damaged) {
        const std::string aside = FreeCorruptName(damaged);
        std::error_code error;
        std::filesystem::rename(damaged, aside, error);
        if (error) {
            Log::Error("StoredSettings: cannot move " + damaged + " aside: " + error.message());
            return;
        }
        // The old journal belongs to the damaged file; left in place, SQLite would replay it
        // into the fresh one.
        std::filesystem::rename(damaged + "-wal", aside + "-wal", error);
        std::filesystem::remove(damaged + "-shm", error);
        Log::Warning("StoredSettings: moved the damaged settings to " + aside);
    }

    void OpenFile(const std::string& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) Log::Error("StoredSettings: cannot create " + folder + ": " + error.message());
        const std::string target = (std::filesystem::path(folder) / "settings.db").string();

        int code = Open(target);
        if (IsCorruption(code)) {
            Log::Error("StoredSettings: " + target + " is damaged (" + Describe(code) + ")");
            Close();
            MoveAside(target);
            code = Open(target);
        }
        if (code == SQLITE_OK) {
            file = target;
            return;
        }
        Log::Error("StoredSettings: cannot use " + target + " (" + Describe(code) +
                   "); settings are kept in memory for this run");
        Close();
        OpenMemory();
    }

    void OpenMemory() {
        if (const int code = Open(":memory:"); code != SQLITE_OK) {
            Log::Error("StoredSettings: cannot open a memory store: " + Describe(code));
            Close();
        }
    }

    bool Run(const Statement& stmt, std::string_view what, std::string_view key) {
        const int code = sqlite3_step(stmt.get());
        if (code == SQLITE_DONE || code == SQLITE_ROW) return true;
        Log::Error("StoredSettings: " + std::string(what) + " \"" + std::string(key) + "\" failed: " + Describe(code));
        return false;
    }

    void Write(std::string_view key, ValueType type, auto bindValue) {
        std::lock_guard lock(mutex);
        if (!set) return;
        Use use(set);
        BindKey(set.get(), key);
        sqlite3_bind_int(set.get(), 2, static_cast<int>(type));
        bindValue(set.get());
        Run(set, "write", key);
    }

    // Calls `read` with the statement positioned on the row when `key` holds a `type` value.
    void Read(std::string_view key, ValueType type, auto read) {
        std::lock_guard lock(mutex);
        if (!get) return;
        Use use(get);
        BindKey(get.get(), key);
        if (sqlite3_step(get.get()) != SQLITE_ROW) return;
        if (sqlite3_column_int(get.get(), 0) != static_cast<int>(type)) return;
        read(get.get());
    }

    bool Has(std::string_view key) {
        std::lock_guard lock(mutex);
        if (!has) return false;
        Use use(has);
        BindKey(has.get(), key);
        return sqlite3_step(has.get()) == SQLITE_ROW;
    }

    void Delete(std::string_view key) {
        std::lock_guard lock(mutex);
        if (!remove) return;
        Use use(remove);
        BindKey(remove.get(), key);
        Run(remove, "delete", key);
    }

    void DeleteAll() {
        std::lock_guard lock(mutex);
        if (!removeAll) return;
        Use use(removeAll);
        Run(removeAll, "delete all", "*");
    }
};

StoredSettings::StoredSettings(const std::string& folder) : impl(std::make_unique<Impl>()) {
    impl->OpenFile(folder);
}

StoredSettings::StoredSettings() : impl(std::make_unique<Impl>()) {
    impl->OpenMemory();
}

StoredSettings::~StoredSettings() = default;

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    impl->Read(key, ValueType::Int, [&](sqlite3_stmt* s) { value = sqlite3_column_int(s, 1); });
    return value;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    impl->Read(key, ValueType::Float, [&](sqlite3_stmt* s) {
        // SQLite stores a NaN as NULL; nothing else of ours ever does.
        value = sqlite3_column_type(s, 1) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                         : static_cast<float>(sqlite3_column_double(s, 1));
    });
    return value;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    impl->Read(key, ValueType::String, [&](sqlite3_stmt* s) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 1));
        value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    });
    return value;
}

void StoredSettings::SetInt(std::string_view key, int value) {
    impl->Write(key, ValueType::Int, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

void StoredSettings::SetFloat(std::string_view key, float value) {
    impl->Write(key, ValueType::Float, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
    impl->Write(key, ValueType::String, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool StoredSettings::HasKey(std::string_view key) const {
    return impl->Has(key);
}

void StoredSettings::DeleteKey(std::string_view key) {
    impl->Delete(key);
}

void StoredSettings::DeleteAll() {
    impl->DeleteAll();
}

void StoredSettings::Save() {}

bool StoredSettings::persistent() const {
    return !impl->file.empty();
}

const std::string& StoredSettings::path() const {
    return impl->file;
}

}  // namespace pw
