#pragma once
// What each endpoint means, apart from HTTP: accounts and sign-in, registration with a
// one-time code, hearts, scores and the ranking, candy boxes and tools, and the content
// addresses. The HTTP front turns a request into a call here and the Reply into a response.

#include "ServerClock.h"
#include "Store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace pwserver {

struct Reply {
    int status = 200;
    nlohmann::json body;
};

struct Advert {
    std::string image;
    std::string link;
};

struct ServiceSettings {
    std::string publicUrl;      // scheme and host the pictures' absolute addresses start with
    std::string latestVersion;  // "x.y.z", what get_version answers
    uint64_t seed = 0;          // the box draws
    std::string staticDir;      // the operator's own pictures, avatar-ID.png among them
};

using Params = std::multimap<std::string, std::string>;

class Service {
public:
    static constexpr int64_t kHeartCap = 5;
    static constexpr int64_t kHeartPeriod = 30 * 60;
    static constexpr int64_t kCodeLifetime = 10 * 60;
    static constexpr int kCodeAttempts = 5;
    static constexpr int64_t kMaxScore = 100000000;
    static constexpr int kRankingRows = 50;
    static constexpr size_t kMinPassword = 5;
    static constexpr size_t kMaxPassword = 1024;

    Service(Store& store, ServerClock& clock, ServiceSettings settings);

    Reply SignIn(const Params& form);
    Reply ConfirmSignup(const Params& form);
    Reply SignupWithOtp(const Params& form);
    Reply Profile(const Params& query);
    Reply DeleteAccount(const Params& query);
    Reply CheckHeart(const Params& query);
    Reply UseHeart(const Params& query);
    Reply SaveScore(const Params& query);
    Reply Ranking();
    Reply CandyBox(const Params& query);
    Reply ExtraTool(const Params& query);
    Reply OpenCandyBox(const Params& query);
    Reply Version() const;
    Reply Background() const;
    Reply Images() const;

    // For the test hooks.
    std::optional<std::string> LastCode(const std::string& username);
    void ForceNextBox(std::string code);
    void ForceNextAdvert(Advert advert);
    void ClearForced();
    Store& Storage() { return store; }
    ServerClock& Clock() { return clock; }
    std::string Url(const std::string& staticName) const;
    // The account's own picture when the data folder has one, else the shared default.
    std::string AvatarUrl(int64_t userId) const;

    // Brings a stored heart count up to date with the server's clock.
    static void Refill(Account& account, int64_t now);

private:
    struct SignedIn {
        int64_t id = 0;
        std::string digest;
    };
    // The account and token digest a request names, when both are well formed; whether
    // they belong together the store checks with the work the request asks for.
    static std::optional<SignedIn> Credentials(const Params& query);
    std::optional<Account> UpdateSignedIn(const Params& query, const std::function<bool(Account&)>& change);
    // The signed-in account with its hearts refilled to now, stored when that changed them.
    std::optional<Account> RefilledSignedIn(const Params& query);
    nlohmann::json ProfileBody(const Account& account, const std::string& token, const nlohmann::json& popup);
    nlohmann::json NextAdvert();
    nlohmann::json SignInAdvert();

    Store& store;
    ServerClock& clock;
    ServiceSettings settings;

    std::mutex mutex;  // guards what follows
    std::mt19937_64 boxDraws;
    uint64_t advertTurn = 0;
    std::optional<std::string> forcedBox;
    std::optional<Advert> forcedAdvert;
    std::map<std::string, std::string> lastCodes;
};

// The first value of a field, if present.
std::optional<std::string> Field(const Params& params, const std::string& name);

}  // namespace pwserver
