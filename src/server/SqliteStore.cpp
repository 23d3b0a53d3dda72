/*
 * Keeps accounts, tokens, scores and pending registrations in one SQLite file, through a main
 * connection that the store's calls share under one mutex. Work in several steps runs in a
 * Transaction; helpers such as Update, LoadAccount and TokenKnown take no lock and count on their
 * caller's. Prepared statements are cached and borrowed through a small wrapper. A second thread
 * copies the write-ahead log back into the file, woken by a hook on commits, which normally keeps
 * that work out of the requests. The destructor stops this thread before it closes the main
 * connection.
 */
#include "SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace pwserver {

namespace {

// Run at each opening. IF NOT EXISTS leaves a table that is already there as it is, so an edited
// column list does not reach an existing file. AUTOINCREMENT keeps the id of a deleted account
// from being given out again, and the partial index has the same order and condition as the query
// in Ranking.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  type INTEGER NOT NULL,
  hearts INTEGER NOT NULL,
  heart_stamp INTEGER NOT NULL,
  boxes INTEGER NOT NULL,
  score_x2 INTEGER NOT NULL,
  score_x3 INTEGER NOT NULL,
  best_score INTEGER,
  best_time INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS accounts_rank ON accounts(best_score DESC, best_time, id)
  WHERE best_score IS NOT NULL;
CREATE TABLE IF NOT EXISTS tokens(
  digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS scores(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score INTEGER NOT NULL,
  time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS scores_user ON scores(user_id);
CREATE TABLE IF NOT EXISTS pending(
  username TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL,
  code TEXT NOT NULL,
  expires INTEGER NOT NULL,
  attempts_left INTEGER NOT NULL);
)";

// The log size in pages from which the hook wakes the checkpointer ahead of its next five-second
// round.
constexpr int kCheckpointPages = 1000;

// ReadAccount picks these by position, so this order and the column numbers there must change
// together.
constexpr const char* kAccountColumns =
    "id, username, display_name, password_hash, type, hearts, heart_stamp, boxes, score_x2, score_x3, "
    "best_score, best_time";

}  // namespace

// A cached prepared statement, reset and unbound when it goes out of scope so the next
// user starts clean.
class SqliteStore::Statement {
public:
    // Borrows the statement; the cache owns it and the store's destructor finalizes it. Two live
    // wrappers on one cached statement would share its cursor and bindings, which is also why
    // copying is deleted.
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db(db), stmt(stmt) {}
    ~Statement() {
        // sqlite3_reset repeats the error of a failed step, which Step has already thrown, so its
        // result is not looked at. The reset also ends the read that a SELECT left before its last
        // row would keep open.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, while the columns read further down are numbered from 0.
    Statement& Bind(int index, int64_t value) {
        Check(sqlite3_bind_int64(stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be a temporary that
        // is gone before Step runs.
        Check(sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, const std::optional<int64_t>& value) {
        // An empty optional is stored as NULL, which is how best_score says that there is no score
        // yet.
        Check(value ? sqlite3_bind_int64(stmt, index, *value) : sqlite3_bind_null(stmt, index));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        // The text is fetched before its length because the first call may convert the value.
        // Using the length keeps zero bytes inside the text. NULL comes back as an empty string,
        // so telling the two apart takes IsNull.
        const unsigned char* text = sqlite3_column_text(stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : "";
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
    }
    sqlite3* db;
    sqlite3_stmt* stmt;
};

// A transaction that is rolled back unless Commit was reached (an exception on the way out
// leaves the file as it was). It begins deferred: the store's mutex already keeps every
// other call out, so a call that only reads never takes the write lock.
class SqliteStore::Transaction {
public:
    explicit Transaction(SqliteStore& store) : store(store) { store.Prepare("BEGIN").Step(); }
    ~Transaction() {
        if (done) return;
        try {
            store.Prepare("ROLLBACK").Step();
        } catch (const std::exception&) {
            // Nothing was begun, or SQLite rolled back by itself already.
        }
    }
    void Commit() {
        // If COMMIT throws, done is still false and the destructor rolls back.
        store.Prepare("COMMIT").Step();
        done = true;
    }

private:
    SqliteStore& store;
    bool done = false;
};

SqliteStore::SqliteStore(const std::string& file) : path(file) {
    // NOMUTEX turns off SQLite's own locking of the connection, so any use of db from more than
    // one thread has to go through the store's mutex.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed. The destructor does not run for a constructor that throws, so it is closed here.
        std::string message = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error("database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL keeps the file consistent through a crash; a power cut may
        // drop the last commits, never corrupt the file.
        Exec("PRAGMA synchronous=NORMAL");
        // Foreign keys are a setting of the connection, off by default in SQLite, and ON DELETE
        // CASCADE does nothing without them.
        Exec("PRAGMA foreign_keys=ON");
        Exec(kSchema);
        // Turns off the checkpoint that a commit would otherwise run itself. SQLite builds that
        // feature on the same hook that is set below, so this has to come first; afterwards it
        // would remove the hook.
        Exec("PRAGMA wal_autocheckpoint=0");
    } catch (...) {
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
            // Runs on the committing thread, which already holds the store's mutex, so it only
            // sets a flag and wakes the checkpointer.
            auto* store = static_cast<SqliteStore*>(self);
            if (pages >= kCheckpointPages) {
                std::lock_guard lock(store->checkpointMutex);
                store->checkpointDue = true;
                store->checkpointWanted.notify_one();
            }
            // An error returned here would come out of the statement that committed, although its
            // data is already saved.
            return SQLITE_OK;
        },
        this);
    // Started last, because an exception after this point would destroy a running std::thread, and
    // that ends the program.
    checkpointer = std::thread([this] { Checkpoints(); });
}

SqliteStore::~SqliteStore() {
    {
        // Set under the mutex so that the checkpointer cannot miss it between testing the flag and
        // going to sleep.
        std::lock_guard lock(checkpointMutex);
        closing = true;
    }
    checkpointWanted.notify_one();
    // The thread goes first, as it may still be using db and the store's mutex. The statements
    // come next, since sqlite3_close refuses a connection that has some left.
    checkpointer.join();
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void SqliteStore::Checkpoints() {
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A handle from a failed open needs closing as well, and sqlite3_close accepts null.
        sqlite3_close(own);
        own = nullptr;
    }
    if (own) sqlite3_busy_timeout(own, 1000);
    std::unique_lock lock(checkpointMutex);
    while (true) {
        // Wakes on demand, at closing or after five seconds, and checkpoints in each case. The
        // flag also keeps a request that arrives during a copy, when nothing is waiting to be
        // notified.
        checkpointWanted.wait_for(lock, std::chrono::seconds(5), [&] { return checkpointDue || closing; });
        // Read once under the lock, so the round that sees closing still does its copy before the
        // loop ends. With a connection of its own, that last round also truncates the log.
        bool last = closing;
        checkpointDue = false;
        // Commits can set the flag while the copy runs. Releasing it also avoids a deadlock: the
        // hook takes this mutex while holding the store's, and the fallback below takes the
        // store's.
        lock.unlock();
        // Passive: copies what no reader still needs and never holds up a writer. Without
        // a connection of its own (an odd file system), the main one does it under the mutex.
        if (own) {
            sqlite3_wal_checkpoint_v2(own, nullptr, last ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                      nullptr, nullptr);
        } else {
            std::lock_guard storeLock(mutex);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        lock.lock();
        if (last) break;
    }
    lock.unlock();
    sqlite3_close(own);
}

void SqliteStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before being freed;
        // sqlite3_free accepts null.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

// Compiles a statement on first use and keeps it until the store is destroyed, so values belong in
// Bind: SQL text with values pasted in would grow the cache. The wrapper is built in the return
// statement because it can be neither copied nor moved.
SqliteStore::Statement SqliteStore::Prepare(const char* sql) {
    auto found = statements.find(sql);
    if (found == statements.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
        found = statements.emplace(sql, stmt).first;
    }
    return Statement(db, found->second);
}

static Account ReadAccount(const auto& row) {
    Account account;
    account.id = row.Int(0);
    account.username = row.Text(1);
    account.displayName = row.Text(2);
    account.passwordHash = row.Text(3);
    account.type = static_cast<int>(row.Int(4));
    account.hearts = row.Int(5);
    account.heartStamp = row.Int(6);
    account.boxes = row.Int(7);
    account.scoreX2 = row.Int(8);
    account.scoreX3 = row.Int(9);
    // Left empty for NULL, so an account that never scored differs from one whose best is 0.
    if (!row.IsNull(10)) account.bestScore = row.Int(10);
    account.bestTime = row.Int(11);
    return account;
}

std::optional<Account> SqliteStore::LoadAccount(int64_t id) {
    static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?";
    Statement query = Prepare(sql.c_str());
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

void SqliteStore::WriteAccount(const Account& a) {
    // The username, display name and password hash are not written. A callback that edits them
    // changes the Account it gets back but not the row.
    Statement update = Prepare(
        "UPDATE accounts SET type = ?, hearts = ?, heart_stamp = ?, boxes = ?, score_x2 = ?, score_x3 = ?, "
        "best_score = ?, best_time = ? WHERE id = ?");
    update.Bind(1, int64_t{a.type}).Bind(2, a.hearts).Bind(3, a.heartStamp).Bind(4, a.boxes);
    update.Bind(5, a.scoreX2).Bind(6, a.scoreX3).Bind(7, a.bestScore).Bind(8, a.bestTime).Bind(9, a.id);
    update.Step();
}

std::optional<int64_t> SqliteStore::InsertAccount(const Account& a) {
    // Looked up first so that a taken name is an ordinary nullopt; left to the UNIQUE constraint,
    // the insert would throw.
    Statement exists = Prepare("SELECT 1 FROM accounts WHERE username = ?");
    exists.Bind(1, a.username);
    if (exists.Step()) return std::nullopt;
    // The id in the argument is ignored, as the table assigns one. best_score and best_time are
    // left out and start as NULL and 0.
    Statement insert = Prepare(
        "INSERT INTO accounts(username, display_name, password_hash, type, hearts, heart_stamp, boxes, "
        "score_x2, score_x3) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, a.username).Bind(2, a.displayName).Bind(3, a.passwordHash).Bind(4, int64_t{a.type});
    insert.Bind(5, a.hearts).Bind(6, a.heartStamp).Bind(7, a.boxes).Bind(8, a.scoreX2).Bind(9, a.scoreX3);
    insert.Step();
    // This is the last insert on the whole connection, so it is the new account's id only while
    // the caller's lock keeps other inserts out.
    return sqlite3_last_insert_rowid(db);
}

std::optional<Account> SqliteStore::FindAccount(const std::string& username) {
    static const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE username = ?";
    std::lock_guard lock(mutex);
    Statement query = Prepare(sql.c_str());
    query.Bind(1, username);
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

std::optional<int64_t> SqliteStore::CreateAccount(const Account& account) {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    auto id = InsertAccount(account);
    // A taken name skips the commit, and the transaction is rolled back on the way out.
    if (id) tx.Commit();
    return id;
}

bool SqliteStore::DeleteAccount(int64_t id) {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    // The cascade removes tokens and scores; spelled out as well so a file opened without
    // foreign keys cannot keep them.
    Prepare("DELETE FROM tokens WHERE user_id = ?").Bind(1, id).Step();
    Prepare("DELETE FROM scores WHERE user_id = ?").Bind(1, id).Step();
    Prepare("DELETE FROM accounts WHERE id = ?").Bind(1, id).Step();
    // Counts the rows of the latest delete only, without those removed by a cascade, so the
    // accounts delete has to be the last one before it. An unknown id gives 0 and so false.
    bool removed = sqlite3_changes(db) > 0;
    tx.Commit();
    return removed;
}

// Loads, changes and writes one account in one transaction. The callback runs with the lock held
// and the transaction open, so it must not call the store. When it returns false nothing is
// written, yet the account comes back as the callback left it.
std::optional<Account> SqliteStore::Update(int64_t id, const std::function<bool(Account&)>& change) {
    Transaction tx(*this);
    auto account = LoadAccount(id);
    if (!account) return std::nullopt;
    if (change(*account)) {
        WriteAccount(*account);
        tx.Commit();
    }
    return account;
}

bool SqliteStore::TokenKnown(int64_t id, const std::string& digest) {
    // Both values must match, so a token that belongs to another account does not count.
    Statement query = Prepare("SELECT 1 FROM tokens WHERE digest = ? AND user_id = ?");
    query.Bind(1, digest).Bind(2, id);
    return query.Step();
}

std::optional<Account> SqliteStore::UpdateAccount(int64_t id, const std::function<bool(Account&)>& change) {
    std::lock_guard lock(mutex);
    return Update(id, change);
}

std::optional<Account> SqliteStore::UpdateSignedIn(int64_t id, const std::string& digest,
                                                   const std::function<bool(Account&)>& change) {
    std::lock_guard lock(mutex);
    // The token check and the change share one hold of the mutex, so no other call on this store
    // can delete the account or its token in between.
    if (!TokenKnown(id, digest)) return std::nullopt;
    return Update(id, change);
}

void SqliteStore::AddToken(int64_t id, const std::string& digest, int64_t now) {
    std::lock_guard lock(mutex);
    // The digest is the primary key and user_id refers to accounts, so a repeated digest or an id
    // without an account makes Step throw.
    Prepare("INSERT INTO tokens(digest, user_id, created) VALUES(?, ?, ?)").Bind(1, digest).Bind(2, id).Bind(3, now).Step();
}

bool SqliteStore::TokenBelongsTo(int64_t id, const std::string& digest) {
    std::lock_guard lock(mutex);
    return TokenKnown(id, digest);
}

std::optional<bool> SqliteStore::SaveScore(int64_t id, const std::string& digest, int64_t score, int64_t now,
                                           const std::function<void(Account&)>& onBest) {
    std::lock_guard lock(mutex);
    if (!TokenKnown(id, digest)) return std::nullopt;
    Transaction tx(*this);
    auto account = LoadAccount(id);
    if (!account) return std::nullopt;
    // Each accepted score gets a row here, whether or not it is a best.
    Prepare("INSERT INTO scores(user_id, score, time) VALUES(?, ?, ?)").Bind(1, id).Bind(2, score).Bind(3, now).Step();
    // A first score is a best even at 0. After that it has to be higher: against 500, another 500
    // is not a best and 501 is. A tie thus keeps the older best_time, which the ranking puts
    // first.
    bool best = !account->bestScore || score > *account->bestScore;
    if (best) {
        account->bestScore = score;
        account->bestTime = now;
        // Called before the write, so what it changes in the account is saved by the same UPDATE.
        onBest(*account);
        WriteAccount(*account);
    }
    tx.Commit();
    return best;
}

int64_t SqliteStore::ScoreCount() {
    std::lock_guard lock(mutex);
    Statement query = Prepare("SELECT COUNT(*) FROM scores");
    // COUNT(*) yields one row even for an empty table, so the result needs no test.
    query.Step();
    return query.Int(0);
}

std::vector<RankingRow> SqliteStore::Ranking(int limit) {
    std::lock_guard lock(mutex);
    // Equal scores are ordered by the earlier time and then the lower id, which gives a fixed
    // order. Accounts without a score are left out.
    Statement query = Prepare(
        "SELECT id, display_name, type, best_score, best_time FROM accounts WHERE best_score IS NOT NULL "
        "ORDER BY best_score DESC, best_time ASC, id ASC LIMIT ?");
    query.Bind(1, int64_t{limit});
    std::vector<RankingRow> rows;
    while (query.Step())
        rows.push_back({query.Int(0), query.Text(1), static_cast<int>(query.Int(2)), query.Int(3), query.Int(4)});
    return rows;
}

// Fills PendingSignup by position, so the SELECTs that feed it must keep their columns in this
// order.
static PendingSignup ReadPending(const auto& row) {
    return {row.Text(0), row.Text(1), row.Text(2), row.Int(3), static_cast<int>(row.Int(4))};
}

std::optional<PendingSignup> SqliteStore::FindPending(const std::string& username) {
    std::lock_guard lock(mutex);
    Statement query =
        Prepare("SELECT username, password_hash, code, expires, attempts_left FROM pending WHERE username = ?");
    query.Bind(1, username);
    if (!query.Step()) return std::nullopt;
    return ReadPending(query);
}

void SqliteStore::PutPending(const PendingSignup& p, int64_t now) {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    // Expired rows of any name are cleared here, so abandoned registrations do not pile up while
    // new ones come in.
    Prepare("DELETE FROM pending WHERE expires <= ?").Bind(1, now).Step();
    // The username is the primary key, so a second request by the same name replaces the row with
    // its new code, hash, expiry and attempts.
    Prepare("INSERT OR REPLACE INTO pending(username, password_hash, code, expires, attempts_left) "
            "VALUES(?, ?, ?, ?, ?)")
        .Bind(1, p.username)
        .Bind(2, p.passwordHash)
        .Bind(3, p.code)
        .Bind(4, p.expires)
        .Bind(5, int64_t{p.attemptsLeft})
        .Step();
    tx.Commit();
}

std::optional<Store::PendingStep> SqliteStore::UpdatePending(
    const std::string& username, const std::function<PendingStep(PendingSignup&)>& decide) {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    std::optional<PendingSignup> pending;
    {
        // The inner block resets the SELECT before the row it read is updated or deleted.
        Statement query =
            Prepare("SELECT username, password_hash, code, expires, attempts_left FROM pending WHERE username = ?");
        query.Bind(1, username);
        if (query.Step()) pending = ReadPending(query);
    }
    if (!pending) return std::nullopt;
    PendingStep step = decide(*pending);
    // Save writes the attempt counter alone; other fields changed by the callback are not stored.
    // Keep falls through both branches and leaves the row as it was.
    if (step == PendingStep::Save)
        Prepare("UPDATE pending SET attempts_left = ? WHERE username = ?")
            .Bind(1, int64_t{pending->attemptsLeft})
            .Bind(2, username)
            .Step();
    else if (step == PendingStep::Remove)
        Prepare("DELETE FROM pending WHERE username = ?").Bind(1, username).Step();
    tx.Commit();
    return step;
}

Store::SignupResult SqliteStore::CompleteSignup(const Account& account, std::optional<int64_t> referrer,
                                                const std::string& code, int64_t now, int64_t& id) {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    {
        // The code and expiry are tested in the transaction that uses them up. A second call with
        // the same code finds the row gone and gets NoPending, as does a code replaced by a newer
        // one.
        Statement query = Prepare("SELECT code, expires FROM pending WHERE username = ?");
        query.Bind(1, account.username);
        if (!query.Step() || query.Text(0) != code || query.Int(1) <= now) return SignupResult::NoPending;
    }
    auto created = InsertAccount(account);
    // Leaving here rolls back, so the pending row stays.
    if (!created) return SignupResult::NameTaken;
    Prepare("DELETE FROM pending WHERE username = ?").Bind(1, account.username).Step();
    // A referrer id that matches no account updates no row and is not an error.
    if (referrer) Prepare("UPDATE accounts SET boxes = boxes + 1 WHERE id = ?").Bind(1, *referrer).Step();
    tx.Commit();
    // Set only after the commit; on the other results the caller's id keeps its value.
    id = *created;
    return SignupResult::Created;
}

void SqliteStore::Reset() {
    std::lock_guard lock(mutex);
    Transaction tx(*this);
    // Rows that refer to accounts go before the accounts themselves.
    Exec("DELETE FROM tokens; DELETE FROM scores; DELETE FROM pending; DELETE FROM accounts;");
    // SQLite keeps the AUTOINCREMENT counters in this table; emptying it makes account ids start
    // from 1 again.
    Exec("DELETE FROM sqlite_sequence");
    tx.Commit();
}

}  // namespace pwserver
