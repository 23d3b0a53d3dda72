#pragma once
// The embedded store: one SQLite file in the data folder, in WAL mode. One connection
// serves every request thread; a mutex makes each call one transaction that no other call
// interleaves with, and the prepared statements are kept for the connection's life.

#include "Store.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace pwserver {

class SqliteStore final : public Store {
public:
    // Opens or creates the file; throws std::runtime_error with SQLite's message on failure.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<Account> FindAccount(const std::string& username) override;
    std::optional<int64_t> CreateAccount(const Account& account) override;
    bool DeleteAccount(int64_t id) override;
    std::optional<Account> UpdateAccount(int64_t id, const std::function<bool(Account&)>& change) override;
    void AddToken(int64_t id, const std::string& digest, int64_t now) override;
    bool TokenBelongsTo(int64_t id, const std::string& digest) override;
    std::optional<Account> UpdateSignedIn(int64_t id, const std::string& digest,
                                          const std::function<bool(Account&)>& change) override;
    std::optional<bool> SaveScore(int64_t id, const std::string& digest, int64_t score, int64_t now,
                                  const std::function<void(Account&)>& onBest) override;
    int64_t ScoreCount() override;
    std::vector<RankingRow> Ranking(int limit) override;
    std::optional<PendingSignup> FindPending(const std::string& username) override;
    void PutPending(const PendingSignup& pending, int64_t now) override;
    std::optional<PendingStep> UpdatePending(const std::string& username,
                                             const std::function<PendingStep(PendingSignup&)>& decide) override;
    SignupResult CompleteSignup(const Account& account, std::optional<int64_t> referrer, const std::string& code,
                                int64_t now, int64_t& id) override;
    void Reset() override;

private:
    class Statement;
    class Transaction;

    Statement Prepare(const char* sql);
    void Exec(const char* sql);
    std::optional<Account> LoadAccount(int64_t id);
    bool TokenKnown(int64_t id, const std::string& digest);
    std::optional<Account> Update(int64_t id, const std::function<bool(Account&)>& change);
    void WriteAccount(const Account& account);
    std::optional<int64_t> InsertAccount(const Account& account);

    void Checkpoints();

    sqlite3* db = nullptr;
    std::mutex mutex;
    std::map<const char*, sqlite3_stmt*> statements;

    // The journal is copied back into the database file by a thread of its own, on its own
    // connection, so that no request waits behind that copy and its fsync.
    std::string path;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;
    bool closing = false;
};

}  // namespace pwserver
