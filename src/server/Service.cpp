/*
 * Turns the fields of a request into a status and a JSON body, applying the rules for accounts,
 * hearts, scores, boxes and tools while the rows themselves stay in the Store. Signed-in requests
 * go through Credentials, and changes such as spending a heart are callbacks that the store runs
 * on the account together with its token check. Registration takes two calls: ConfirmSignup leaves
 * a pending row with a code, and SignupWithOtp turns that row into an account. What the object
 * keeps in memory (advert turn, forced results, box draws, last codes) is shared by all requests
 * and guarded by its own mutex.
 */
#include "Service.h"

#include "Log.h"
#include "Secrets.h"
#include "Text.h"

#include <ctime>
#include <filesystem>
#include <limits>

namespace pwserver {

using nlohmann::json;
using PendingStep = Store::PendingStep;
using SignupResult = Store::SignupResult;

namespace {

// The reason goes out twice, as "message" and as "data". A failure that needs structured "data",
// such as the heart counts in UseHeart, therefore builds its Reply by hand.
Reply Fail(int status, const std::string& reason) {
    return {status, {{"status", "failed"}, {"message", reason}, {"data", reason}}};
}

Reply Unauthorized() { return Fail(401, "unknown user or token"); }

json NoAdvert() { return {{"status", false}, {"image", ""}, {"link", ""}}; }

// "use" is the number of hearts missing from a full stock: 3 available gives use 2 of total 5. The
// clamp keeps it at 0 should a row hold more than the cap, where 7 would give -2.
json HeartBody(const Account& account) {
    int64_t available = account.hearts;
    return {{"use", std::max<int64_t>(0, Service::kHeartCap - available)},
            {"total", Service::kHeartCap},
            {"available", available}};
}

// Counts of characters, not bytes, so a password in any script meets the same minimum.
size_t Utf8Length(const std::string& text) {
    // A UTF-8 continuation byte has the form 10xxxxxx, so only bytes that start a character are
    // counted. The three bytes 6E C3 A9 give 2, because A9 is skipped.
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xc0) != 0x80;
    return n;
}

std::string IsoTime(int64_t seconds) {
    // gmtime_r fills the caller's own struct, where gmtime would share one between threads. The
    // result is UTC without a zone mark: 0 gives 1970-01-01 00:00:00.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// The registration's address: "email" when given, otherwise "phone", and it must be of
// that kind.
std::optional<AccountName> SignupName(const Params& form) {
    if (auto email = Field(form, "email"); email && !email->empty()) {
        auto name = NormaliseName(*email);
        if (name && name->kind == NameKind::Email) return name;
        // A filled-in email decides the matter: when it is malformed or of the other kind, the
        // phone field is not tried. Only an absent or empty email falls through to it.
        return std::nullopt;
    }
    if (auto phone = Field(form, "phone"); phone && !phone->empty()) {
        auto name = NormaliseName(*phone);
        if (name && name->kind == NameKind::Phone) return name;
    }
    return std::nullopt;
}

// Hashed on first use and then kept; a function-local static is initialised once even when several
// threads arrive together.
const std::string& DummyHash() {
    static const std::string hash = Secrets::HashPassword("not a password anyone has");
    return hash;
}

}  // namespace

// An absent field gives nullopt, an empty one gives an empty string. ExtraTool depends on the
// difference: without use_type it only reports counts, while an empty use_type is refused.
std::optional<std::string> Field(const Params& params, const std::string& name) {
    auto found = params.find(name);
    if (found == params.end()) return std::nullopt;
    return found->second;
}

// The parameter is moved from before the generator is seeded, so the seed has to be read through
// this->settings. That works because the class declares settings ahead of boxDraws, and members
// are initialised in that order.
Service::Service(Store& store, ServerClock& clock, ServiceSettings settings)
    : store(store), clock(clock), settings(std::move(settings)), boxDraws(this->settings.seed) {}

std::string Service::Url(const std::string& staticName) const { return settings.publicUrl + "/static/" + staticName; }

std::string Service::AvatarUrl(int64_t userId) const {
    std::string own = "avatar-" + std::to_string(userId) + ".png";
    // With an error_code, a missing file or unreadable folder gives false instead of an exception,
    // and the reply falls back to the shared picture.
    std::error_code error;
    if (!settings.staticDir.empty() && std::filesystem::is_regular_file(settings.staticDir + "/" + own, error))
        return Url(own);
    return Url("avatar.png");
}

void Service::Refill(Account& account, int64_t now) {
    // At the cap nothing accrues and heartStamp is left to go stale, so code that takes a heart
    // from a full stock must restart it, as UseHeart does.
    if (account.hearts >= kHeartCap) return;
    // A clock put back (the test clock reset) restarts the count rather than waiting out
    // the difference.
    if (account.heartStamp > now) account.heartStamp = now;
    // Only whole periods count, and the remainder is kept by moving the stamp on by those periods
    // rather than to now. With 2 hearts, stamp 1000 and now 5000, 4000 / 1800 gains 2: the result
    // is 4 hearts and stamp 4600, with 400 seconds already counted towards the next heart.
    int64_t gained = (now - account.heartStamp) / kHeartPeriod;
    if (gained <= 0) return;
    // Reaching the cap drops the surplus along with any part of a period: 4 hearts and 3 gained
    // give 5.
    if (account.hearts + gained >= kHeartCap) {
        account.hearts = kHeartCap;
        account.heartStamp = now;
    } else {
        account.hearts += gained;
        account.heartStamp += gained * kHeartPeriod;
    }
}

std::optional<Account> Service::RefilledSignedIn(const Params& query) {
    const int64_t now = clock.Now();
    return UpdateSignedIn(query, [&](Account& a) {
        Account before = a;
        Refill(a, now);
        // The stamp is compared as well as the count, because a clock that went back moves only
        // the stamp, and that has to be stored too.
        return a.hearts != before.hearts || a.heartStamp != before.heartStamp;
    });
}

// Turns malformed input away before the store is asked. Only the digest goes on from here, since
// that is the form in which tokens are stored and compared.
std::optional<Service::SignedIn> Service::Credentials(const Params& query) {
    auto id = Field(query, "user_id");
    auto token = Field(query, "user_token");
    if (!id || !token) return std::nullopt;
    auto userId = ParseStrictInt(*id, 1, std::numeric_limits<int64_t>::max());
    if (!userId || !Secrets::LooksLikeToken(*token)) return std::nullopt;
    return SignedIn{*userId, Secrets::TokenDigest(*token)};
}

// Malformed credentials and a token the store does not know for that id both give nullopt, so
// callers answer them with the same 401. A change that returns false leaves the row unwritten but
// still yields the account.
std::optional<Account> Service::UpdateSignedIn(const Params& query, const std::function<bool(Account&)>& change) {
    auto who = Credentials(query);
    if (!who) return std::nullopt;
    return store.UpdateSignedIn(who->id, who->digest, change);
}

json Service::ProfileBody(const Account& account, const std::string& token, const json& popup) {
    // The stored key itself tells how the account was registered: one without an '@' is a phone
    // number. An empty key is reported as email.
    bool byPhone = !account.username.empty() && account.username.find('@') == std::string::npos;
    json data = {{"user_id", std::to_string(account.id)},
                 {"user_token", token},
                 {"img_profile", AvatarUrl(account.id)},
                 {"name", account.displayName},
                 {"type", account.type},
                 {"total_heart", account.hearts},
                 {"personal_ranking", 0},
                 {"personal_score", account.bestScore.value_or(0)},
                 {"team_ranking", 0},
                 {"team_score", 0},
                 {"full_name", account.displayName}};
    return {{"status", "success"},
            {"message", "signed in"},
            {"data", std::move(data)},
            {"signin_by", byPhone ? "phone" : "email"},
            {"popup", popup}};
}

json Service::NextAdvert() {
    std::lock_guard lock(mutex);
    Advert advert;
    if (forcedAdvert) {
        advert = *forcedAdvert;
        forcedAdvert.reset();
    } else {
        // The turn is shared by all players and repeats every three calls: none, ad.png, ad.gif,
        // then none again. A forced advert is used up without moving it.
        switch (advertTurn++ % 3) {
        case 0: return NoAdvert();
        case 1: advert = {Url("ad.png"), Url("promo.html")}; break;
        default: advert = {Url("ad.gif"), Url("promo.html")}; break;
        }
    }
    return {{"status", !advert.image.empty()}, {"image", advert.image}, {"link", advert.link}};
}

// Without a forced advert a sign-in shows none and leaves the turn alone. A forced one goes to
// whichever asks first, a sign-in or a saved score.
json Service::SignInAdvert() {
    std::lock_guard lock(mutex);
    if (!forcedAdvert) return NoAdvert();
    Advert advert = *forcedAdvert;
    forcedAdvert.reset();
    return {{"status", !advert.image.empty()}, {"image", advert.image}, {"link", advert.link}};
}

Reply Service::SignIn(const Params& form) {
    auto username = Field(form, "username");
    auto password = Field(form, "password");
    if (!username || !password) return Fail(400, "username and password are required");
    // A malformed name, an overlong password, an unknown name and a mismatch share this one reply,
    // so the answer does not tell them apart. The HTTP status is 200 and the failure is in the
    // body.
    const Reply wrong{200, {{"status", "failed"}, {"message", "sign-in failed"}, {"data", "wrong username or password"}}};
    auto name = NormaliseName(*username);
    if (!name || password->size() > kMaxPassword) return wrong;
    auto account = store.FindAccount(name->key);
    // An unknown name costs the same hash as a known one, so timing tells nobody which
    // names exist.
    bool ok = Secrets::VerifyPassword(account ? account->passwordHash : DummyHash(), *password);
    // The account test matters even when ok is true: the dummy hash matches its own text, and
    // there is no account behind it.
    if (!account || !ok) return wrong;
    std::string token = Secrets::NewToken();
    store.AddToken(account->id, Secrets::TokenDigest(token), clock.Now());
    // Only this copy is refilled. The row keeps its old stamp, from which the next stored refill
    // works out the hearts again.
    Refill(*account, clock.Now());
    return {200, ProfileBody(*account, token, SignInAdvert())};
}

Reply Service::ConfirmSignup(const Params& form) {
    auto name = SignupName(form);
    auto password = Field(form, "password");
    if (!name) return Fail(400, "a valid email or phone is required");
    // The minimum counts characters and the maximum counts bytes: five three-byte characters pass
    // the first test and use 15 of the 1024 bytes.
    if (!password || Utf8Length(*password) < kMinPassword) return Fail(400, "the password is too short");
    if (password->size() > kMaxPassword) return Fail(400, "the password is too long");
    if (store.FindAccount(name->key)) return Fail(409, "already registered");
    int64_t now = clock.Now();
    // The password is hashed in this first step, and SignupWithOtp must be given the same one
    // again. Asking twice replaces the earlier row, so the old code stops working and the attempts
    // start again at 5.
    PendingSignup pending{name->key, Secrets::HashPassword(*password), Secrets::NewCode(), now + kCodeLifetime,
                          kCodeAttempts};
    store.PutPending(pending, now);
    {
        std::lock_guard lock(mutex);
        lastCodes[name->key] = pending.code;
    }
    // No mail or text service is wired in: the log is how the code reaches its owner.
    Log("one-time code for " + name->key + ": " + pending.code);
    return {200, {{"status", "success"}, {"message", "code sent"}, {"data", ""}}};
}

Reply Service::SignupWithOtp(const Params& form) {
    auto name = SignupName(form);
    auto password = Field(form, "password");
    auto otp = Field(form, "otp");
    if (!name || !password || !otp) return Fail(400, "email or phone, password and otp are required");
    if (store.FindAccount(name->key)) return Fail(409, "already registered");
    auto pending = store.FindPending(name->key);
    int64_t now = clock.Now();
    if (!pending) return Fail(400, "no code is waiting for this address");
    // The last second is already too late: a code issued at 1000 expires at 1600, so it works at
    // 1599 and fails at 1600.
    if (pending->expires <= now) {
        store.UpdatePending(name->key, [](PendingSignup&) { return PendingStep::Remove; });
        return Fail(400, "the code has expired");
    }
    // Both results are worked out before either is acted on, so a failed try costs one attempt
    // whether the code, the password or both were wrong.
    bool codeOk = Secrets::EqualConstantTime(*otp, pending->code);
    bool passwordOk = password->size() <= kMaxPassword && Secrets::VerifyPassword(pending->passwordHash, *password);
    if (!codeOk || !passwordOk) {
        std::string code = pending->code;
        store.UpdatePending(name->key, [&](PendingSignup& p) {
            if (p.code != code) return PendingStep::Keep;  // replaced meanwhile: that one is untouched
            // From 5 attempts the counter goes 4, 3, 2, 1, and the fifth failure brings it to 0
            // and removes the row, after which a new code is needed.
            return --p.attemptsLeft <= 0 ? PendingStep::Remove : PendingStep::Save;
        });
        return Fail(400, codeOk ? "the password differs from the first step" : "wrong code");
    }

    std::optional<int64_t> referrer;
    auto ref = Field(form, "ref");
    // Empty and "0" both mean no referrer. Anything else that is not a positive integer is logged
    // and dropped, and the registration goes on without it.
    if (ref && !ref->empty() && *ref != "0") {
        referrer = ParseStrictInt(*ref, 1, std::numeric_limits<int64_t>::max());
        if (!referrer) Log("registration: referral code is not an account id, ignored");
    }
    Account account;
    account.username = name->key;
    account.displayName = PublicName(*name);
    account.passwordHash = pending->passwordHash;
    account.type = 1;
    account.hearts = kHeartCap;
    account.heartStamp = now;
    account.boxes = 1;
    int64_t id = 0;
    // The store tests the code and its expiry again inside its transaction, since the pending row
    // may have changed after it was read above. Of two requests with the same code, one gets
    // Created and the other a 409 or 400.
    switch (store.CompleteSignup(account, referrer, pending->code, now, id)) {
    case SignupResult::Created: break;
    case SignupResult::NameTaken: return Fail(409, "already registered");
    case SignupResult::NoPending: return Fail(400, "the code was used or has expired");
    }
    Log("registered account " + std::to_string(id));
    return {200, {{"status", "success"}, {"message", "registered"}, {"data", ""}}};
}

Reply Service::Profile(const Params& query) {
    auto account = RefilledSignedIn(query);
    if (!account) return Unauthorized();
    return {200, ProfileBody(*account, *Field(query, "user_token"), NoAdvert())};
}

Reply Service::DeleteAccount(const Params& query) {
    auto who = Credentials(query);
    // The order counts: the token is matched to the id before the delete runs. An account that is
    // already gone also answers 401.
    if (!who || !store.TokenBelongsTo(who->id, who->digest) || !store.DeleteAccount(who->id)) return Unauthorized();
    Log("deleted account " + std::to_string(who->id));
    return {200, {{"status", "success"}, {"message", "account deleted"}, {"data", ""}}};
}

Reply Service::CheckHeart(const Params& query) {
    auto account = RefilledSignedIn(query);
    if (!account) return Unauthorized();
    return {200, {{"status", "success"}, {"message", ""}, {"data", HeartBody(*account)}}};
}

Reply Service::UseHeart(const Params& query) {
    int64_t now = clock.Now();
    bool spent = false;
    auto account = UpdateSignedIn(query, [&](Account& a) {
        Account before = a;
        // Refilling first lets a player at 0 spend a heart earned since the last visit. Below the
        // cap the spending leaves the stamp alone, so the half hour already running is not lost.
        Refill(a, now);
        if (a.hearts > 0) {
            // A full stock starts its refill count at the moment it drops below the cap.
            if (a.hearts >= kHeartCap) a.heartStamp = now;
            --a.hearts;
            spent = true;
        }
        return spent || a.heartStamp != before.heartStamp || a.hearts != before.hearts;
    });
    if (!account) return Unauthorized();
    if (!spent)
        return {409, {{"status", "failed"}, {"message", "no heart left"}, {"data", HeartBody(*account)}}};
    return {200, {{"status", "success"}, {"message", "heart used"}, {"data", HeartBody(*account)}}};
}

Reply Service::SaveScore(const Params& query) {
    auto who = Credentials(query);
    if (!who) return Unauthorized();
    auto text = Field(query, "score");
    auto score = text ? ParseStrictInt(*text, 0, kMaxScore) : std::nullopt;
    // A bad score gets its 400 only when the token is good; otherwise 401 comes first, just as it
    // would for a valid score.
    if (!score && !store.TokenBelongsTo(who->id, who->digest)) return Unauthorized();
    if (!score) return {400, {{"status", false}, {"message", "score must be an integer from 0 to 100000000"},
                              {"data", false}}};
    // The callback runs only for a new best and before the store writes the row, so the extra box
    // and the score are saved together or not at all.
    auto best = store.SaveScore(who->id, who->digest, *score, clock.Now(), [](Account& a) { ++a.boxes; });
    if (!best) return Unauthorized();
    return {200, {{"status", true}, {"message", *best ? "new best score" : "score saved"}, {"data", true},
                  {"popup", NextAdvert()}}};
}

Reply Service::Ranking() {
    json rows = json::array();
    int place = 0;
    for (const RankingRow& row : store.Ranking(kRankingRows)) {
        // Places follow the order of the rows, so equal scores still get different numbers; the
        // store lists the earlier one first.
        ++place;
        rows.push_back({{"id", std::to_string(place)},
                        {"user_id", std::to_string(row.userId)},
                        {"score", std::to_string(row.score)},
                        {"date_save", IsoTime(row.time)},
                        {"name", row.name},
                        {"full_name", row.name},
                        {"img_profile", AvatarUrl(row.userId)},
                        {"type", std::to_string(row.type)},
                        {"rank_no", place}});
    }
    return {200, {{"status", "success"}, {"message", ""}, {"data", std::move(rows)}}};
}

Reply Service::CandyBox(const Params& query) {
    // A change that does nothing: the token check and the read in one call.
    auto account = UpdateSignedIn(query, [](Account&) { return false; });
    if (!account) return Unauthorized();
    return {200, {{"status", "success"}, {"message", ""}, {"data", {{"total_box", account->boxes}}}}};
}

Reply Service::ExtraTool(const Params& query) {
    auto use = Field(query, "use_type");
    if (use && *use != "ScoreX2" && *use != "ScoreX3") {
        auto who = Credentials(query);
        if (!who || !store.TokenBelongsTo(who->id, who->digest)) return Unauthorized();
        return Fail(400, "use_type must be ScoreX2 or ScoreX3");
    }
    // Carries the refusal out of the callback, because the store returns the account whether or
    // not it was written.
    bool none = false;
    auto account = UpdateSignedIn(query, [&](Account& a) {
        if (!use) return false;
        int64_t& held = *use == "ScoreX2" ? a.scoreX2 : a.scoreX3;
        if (held <= 0) {
            none = true;
            return false;
        }
        --held;
        return true;
    });
    if (!account) return Unauthorized();
    if (none) return Fail(409, "no " + *use + " held");
    json counts = {{"ScoreX2", account->scoreX2}, {"ScoreX3", account->scoreX3}};
    return {200, {{"status", "success"}, {"message", use ? "tool used" : ""}, {"data", counts}}};
}

Reply Service::OpenCandyBox(const Params& query) {
    std::string code;
    auto account = UpdateSignedIn(query, [&](Account& a) {
        if (a.boxes <= 0) return false;
        --a.boxes;
        {
            // This callback runs while the store holds its lock, so the order is store first, then
            // this mutex. Code that holds this mutex must not call the store, or two requests
            // could wait for each other.
            std::lock_guard lock(mutex);
            if (forcedBox) {
                code = *forcedBox;
                forcedBox.reset();
            } else {
                // The four values 0 to 3 are equally likely, so ScoreX2 comes up three times in
                // four. The generator is not thread-safe and is used only under the mutex.
                code = std::uniform_int_distribution<int>(0, 3)(boxDraws) < 3 ? "ScoreX2" : "ScoreX3";
            }
        }
        if (code == "ScoreX2") ++a.scoreX2;
        else if (code == "ScoreX3") ++a.scoreX3;
        return true;
    });
    if (!account) return Unauthorized();
    if (code.empty()) return Fail(409, "no candy box");
    int multiply = code == "ScoreX2" ? 2 : code == "ScoreX3" ? 3 : 0;
    return {200, {{"status", "success"}, {"message", "box opened"},
                  {"data", {{"type", "tool"}, {"code", code}, {"multiply", multiply}}}}};
}

// JSON keys are case-sensitive, and this reply spells its flag "Status", unlike the others.
Reply Service::Version() const {
    return {200, {{"Status", true}, {"message", ""}, {"data", {{"id", 1}, {"version", settings.latestVersion}}}}};
}

Reply Service::Background() const {
    return {200, {{"status", "success"}, {"message", ""}, {"data", Url("background.png")}}};
}

Reply Service::Images() const {
    return {200, {{"status", true}, {"message", ""},
                  {"data", {{"image1", Url("product_icon.png")}, {"image2", Url("solid_block.png")},
                            {"image3", Url("product.png")}}}}};
}

std::optional<std::string> Service::LastCode(const std::string& username) {
    // Normalised as at registration, so the lookup meets the key ConfirmSignup stored. Entries are
    // not dropped when a code is used or expires; they stay until ClearForced.
    auto name = NormaliseName(username);
    if (!name) return std::nullopt;
    std::lock_guard lock(mutex);
    auto found = lastCodes.find(name->key);
    if (found == lastCodes.end()) return std::nullopt;
    return found->second;
}

// Applies to one opening, by whichever account comes next. A second call before that replaces the
// first.
void Service::ForceNextBox(std::string code) {
    std::lock_guard lock(mutex);
    forcedBox = std::move(code);
}

void Service::ForceNextAdvert(Advert advert) {
    std::lock_guard lock(mutex);
    forcedAdvert = std::move(advert);
}

// Puts the in-memory state back to where it began: with the same seed the box draws repeat from
// the first, and the next advert turn is the empty one. Stored rows and the clock are left alone.
void Service::ClearForced() {
    std::lock_guard lock(mutex);
    forcedBox.reset();
    forcedAdvert.reset();
    lastCodes.clear();
    advertTurn = 0;
    boxDraws.seed(settings.seed);
}

}  // namespace pwserver
