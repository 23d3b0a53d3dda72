#pragma once
// How the game talks to its web service: the endpoints' paths, how an account request's
// query and a form are written, how a reply is judged and logged, and the stored keys of
// the online game with their one lifecycle.
//
// Values in a query or a form are percent-encoded as UTF-8 (only A-Za-z0-9-._~ pass as they
// are), so a value can never add a parameter of its own; the service's tokens are URL-safe
// and go out unchanged. Bodies are logged with the token masked; the password is never sent
// anywhere but the sign-in and registration forms.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/Records.h"
#include "platform/Engine.h"
#include "platform/Http.h"

namespace online {

namespace Paths {
inline constexpr const char* Signin = "/api/puzzlewick/signin";
inline constexpr const char* Register = "/api/confirm_seller_signup_app";
inline constexpr const char* RegisterOtp = "/api/signup_with_otp_app";
inline constexpr const char* Profile = "/api/puzzlewick/get_user_profile";
inline constexpr const char* DeleteAccount = "/api/puzzlewick/delete_account";
inline constexpr const char* CheckHeart = "/api/puzzlewick/check_heart";
inline constexpr const char* UseHeart = "/api/puzzlewick/use_heart";
inline constexpr const char* SaveScore = "/api/puzzlewick/save_user_score";
inline constexpr const char* Ranking = "/api/puzzlewick/get_user_ranking";
inline constexpr const char* CandyBox = "/api/puzzlewick/my_candy_box";
inline constexpr const char* ExtraTool = "/api/puzzlewick/my_extra_tool";
inline constexpr const char* OpenCandyBox = "/api/puzzlewick/open_candy_box";
inline constexpr const char* Version = "/api/puzzlewick/get_version";
inline constexpr const char* Background = "/api/puzzlewick/get_background";
inline constexpr const char* Images = "/api/puzzlewick/images";
}  // namespace Paths

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string PercentEncode(std::string_view value);
// "a=1&b=2", names and values percent-encoded, in the order given.
std::string FormBody(const Fields& fields);
// "?user_id=ID&user_token=TOKEN" and then each extra pair, in the order given.
std::string AccountQuery(const userdata& account, const Fields& extra = {});
// The body with the value of every token field replaced by "***", for the log.
std::string MaskSecrets(std::string_view body);

// A transfer to the service: base address + path (+ query), or a form POST.
std::unique_ptr<pw::HttpCall> SendGet(pw::Engine& engine, std::string_view pathAndQuery);
std::unique_ptr<pw::HttpCall> SendForm(pw::Engine& engine, std::string_view path, const Fields& fields);
// Logs a failed reply as "WHAT failed: ERROR" (the body masked when there is one).
void LogFailure(std::string_view what, const pw::HttpReply& reply);

// The stored keys of the online game. "password" and "datauser" (which holds the sign-in
// token) live in the credential store; the others in the stored settings.
namespace Keys {
inline constexpr const char* Login = "login";
inline constexpr const char* Username = "username";
inline constexpr const char* Password = "password";
inline constexpr const char* Datauser = "datauser";
inline constexpr const char* Trial = "trial";
inline constexpr const char* Term = "term";
inline constexpr const char* ScoreDubble = "ScoreDubble";
}  // namespace Keys

// The account keys, read and written in the one place that knows where each lives.
class AccountStore {
public:
    explicit AccountStore(pw::Engine& engine) : engine(engine) {}
    bool SignedIn() const;                    // "login" present
    bool HasDatauser() const;
    std::string Datauser() const;             // "" when absent
    void SetDatauser(std::string_view body);
    std::optional<std::string> Password() const;
    std::string Username() const;
    // Stores what a sign-in from the form sends, before its reply.
    void StoreCredentials(std::string_view username, std::string_view password);
    // "login", "username", "password" and "datauser" together, and "ScoreDubble", which
    // belongs to the account that bought it.
    void RemoveAccountKeys();
    bool Trial() const;
    // The signed-in account decoded from "datauser"; nullopt when absent or unreadable.
    std::optional<userdata> Account() const;

private:
    pw::Engine& engine;
};

}  // namespace online
