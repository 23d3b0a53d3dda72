#pragma once
// The service's storage, behind one small interface so that a second backend can take
// SQLite's place. Every call that changes something runs as one transaction: it happens
// whole or not at all, and two calls never interleave inside one account.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pwserver {

struct Account {
    int64_t id = 0;
    std::string username;  // the normalised e-mail address or phone number
    std::string displayName;
    std::string passwordHash;
    int type = 1;
    int64_t hearts = 5;
    int64_t heartStamp = 0;  // server time from which the next heart is counted
    int64_t boxes = 0;
    int64_t scoreX2 = 0;
    int64_t scoreX3 = 0;
    std::optional<int64_t> bestScore;
    int64_t bestTime = 0;
};

struct PendingSignup {
    std::string username;
    std::string passwordHash;
    std::string code;
    int64_t expires = 0;
    int attemptsLeft = 0;
};

struct RankingRow {
    int64_t userId = 0;
    std::string name;
    int type = 1;
    int64_t score = 0;
    int64_t time = 0;
};

class Store {
public:
    virtual ~Store() = default;

    virtual std::optional<Account> FindAccount(const std::string& username) = 0;
    // nullopt when the name is taken.
    virtual std::optional<int64_t> CreateAccount(const Account& account) = 0;
    // Removes the account with its tokens and scores; false when there was none.
    virtual bool DeleteAccount(int64_t id) = 0;
    // Reads the account, lets change edit it, and writes it back when change returns true,
    // all in one transaction. nullopt when the account does not exist.
    virtual std::optional<Account> UpdateAccount(int64_t id, const std::function<bool(Account&)>& change) = 0;

    virtual void AddToken(int64_t id, const std::string& digest, int64_t now) = 0;
    virtual bool TokenBelongsTo(int64_t id, const std::string& digest) = 0;
    // UpdateAccount for a request that names an account and a token: nullopt unless the
    // token (its digest) belongs to that account. The check and the change are one step.
    virtual std::optional<Account> UpdateSignedIn(int64_t id, const std::string& digest,
                                                  const std::function<bool(Account&)>& change) = 0;

    // Stores the score and, when it beats the account's best, makes it the best and runs
    // onBest on the account inside the same transaction. nullopt unless the token (its
    // digest) belongs to the account.
    virtual std::optional<bool> SaveScore(int64_t id, const std::string& digest, int64_t score, int64_t now,
                                          const std::function<void(Account&)>& onBest) = 0;
    virtual int64_t ScoreCount() = 0;
    virtual std::vector<RankingRow> Ranking(int limit) = 0;

    virtual std::optional<PendingSignup> FindPending(const std::string& username) = 0;
    // Creates or replaces the pending registration, and forgets those expired by now.
    virtual void PutPending(const PendingSignup& pending, int64_t now) = 0;
    // Lets decide look at (and edit) the pending registration in one transaction, then
    // leaves it as it was, saves the edit or removes it. nullopt when there is none.
    enum class PendingStep { Keep, Save, Remove };
    virtual std::optional<PendingStep> UpdatePending(const std::string& username,
                                                     const std::function<PendingStep(PendingSignup&)>& decide) = 0;
    // The second step of a registration, in one transaction: when the pending registration
    // still holds code and has not expired, the account is created, the pending
    // registration removed and a referring account gains a box.
    enum class SignupResult { Created, NameTaken, NoPending };
    virtual SignupResult CompleteSignup(const Account& account, std::optional<int64_t> referrer,
                                        const std::string& code, int64_t now, int64_t& id) = 0;

    virtual void Reset() = 0;
};

}  // namespace pwserver
