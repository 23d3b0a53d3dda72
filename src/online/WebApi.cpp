/*
 * Builds requests to the web service and keeps the account's data on the device. SendGet and
 * SendForm join the service's base address with a path and start a transfer, which the caller
 * polls until it is done; AccountQuery writes queries and FormBody writes form bodies, both
 * through PercentEncode. AccountStore spreads its keys over two stores, credentials and settings,
 * and its Account method decodes the stored profile reply into the userdata that AccountQuery
 * takes.
 */
#include "online/WebApi.h"

#include <regex>

#include "online/WebJson.h"
#include "platform/Log.h"

namespace online {

// Works byte by byte, so a multi-byte character becomes several escapes: the bytes C3 A9 give
// "%C3%A9". A space becomes "%20", not "+".
std::string PercentEncode(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // A plain char can be negative for bytes from 80 hex up, and the shift below would then
        // index outside `hex`.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string FormBody(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return body;
}

std::string AccountQuery(const userdata& account, const Fields& extra) {
    // A missing id or token goes out as an empty value, so a caller that needs a real account has
    // to test HasCredentials first.
    std::string query = "?user_id=" + PercentEncode(account.user_id.value_or("")) +
                        "&user_token=" + PercentEncode(account.user_token.value_or(""));
    for (const auto& [name, value] : extra) query += "&" + PercentEncode(name) + "=" + PercentEncode(value);
    return query;
}

// Masks in two passes, quoted JSON values first and name=value pairs second. The names survive:
// user_token=abc&x=1 becomes user_token=***&x=1. In the JSON pattern an escaped quote counts as
// part of the value, so it does not end the match early.
std::string MaskSecrets(std::string_view body) {
    // JSON fields and query or form pairs that carry a token or a password.
    static const std::regex jsonField(R"re(("(?:user_token|token|password)"\s*:\s*)"(?:[^"\\]|\\.)*")re",
                                      std::regex::icase);
    static const std::regex pair(R"re(((?:user_token|token|password)=)[^&\s"]*)re", std::regex::icase);
    std::string text = std::regex_replace(std::string(body), jsonField, "$1\"***\"");
    return std::regex_replace(text, pair, "$1***");
}

std::unique_ptr<pw::HttpCall> SendGet(pw::Engine& engine, std::string_view pathAndQuery) {
    pw::HttpRequest request;
    // The path and query are joined as they stand, so values in them must already be encoded, as
    // AccountQuery does.
    request.url = engine.service().address + std::string(pathAndQuery);
    return engine.http().Start(std::move(request));
}

std::unique_ptr<pw::HttpCall> SendForm(pw::Engine& engine, std::string_view path, const Fields& fields) {
    pw::HttpRequest request;
    request.url = engine.service().address + std::string(path);
    request.post = true;
    request.formBody = FormBody(fields);
    return engine.http().Start(std::move(request));
}

void LogFailure(std::string_view what, const pw::HttpReply& reply) {
    std::string line = std::string(what) + " failed: " + reply.error;
    if (!reply.body.empty()) line += " " + MaskSecrets(reply.body.substr(0, 500));
    pw::Log::Warning(line);
}

bool AccountStore::SignedIn() const { return engine.settings().HasKey(Keys::Login); }

bool AccountStore::HasDatauser() const { return engine.credentials().Has(Keys::Datauser); }

std::string AccountStore::Datauser() const { return engine.credentials().Get(Keys::Datauser).value_or(""); }

void AccountStore::SetDatauser(std::string_view body) { engine.credentials().Set(Keys::Datauser, body); }

std::optional<std::string> AccountStore::Password() const { return engine.credentials().Get(Keys::Password); }

std::string AccountStore::Username() const { return engine.settings().GetString(Keys::Username); }

void AccountStore::StoreCredentials(std::string_view username, std::string_view password) {
    // The password goes in before "login", because SignedIn takes the mere presence of "login" as
    // signed in; the "0" is not looked at there.
    engine.credentials().Set(Keys::Password, password);
    pw::StoredSettings::Batch batch;
    batch.SetString(Keys::Username, username).SetString(Keys::Login, "0");
    engine.settings().Write(std::move(batch));
}

void AccountStore::RemoveAccountKeys() {
    // Both stores have to be cleared: a "login" left behind would still count as signed in, and a
    // "datauser" left behind would still yield an account.
    engine.credentials().Delete(Keys::Password);
    engine.credentials().Delete(Keys::Datauser);
    pw::StoredSettings::Batch batch;
    batch.DeleteKey(Keys::Login).DeleteKey(Keys::Username).DeleteKey(Keys::ScoreDubble);
    // Older copies of the game kept these two in the plain settings; none may linger there.
    batch.DeleteKey(Keys::Password).DeleteKey(Keys::Datauser);
    engine.settings().Write(std::move(batch));
}

bool AccountStore::Trial() const { return engine.settings().HasKey(Keys::Trial); }

// Decodes the stored text anew on each call, so it follows the latest SetDatauser. The test is for
// `data` being there, so the account returned may still lack an id or token.
std::optional<userdata> AccountStore::Account() const {
    try {
        std::optional<UserProfile> profile = Decode<UserProfile>(Datauser());
        if (profile && profile->data) return profile->data;
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("the stored account does not decode: ") + e.what());
    }
    return std::nullopt;
}

}  // namespace online
