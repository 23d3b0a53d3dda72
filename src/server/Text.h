#pragma once
// Small, strict readers for what arrives from the network: integers, account names, and
// the URL-safe base64 the tokens travel in. Each refuses anything it does not fully accept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pwserver {

// A decimal integer with an optional leading '-', nothing before or after it, within
// [min, max], written the one way: "+5", " 5", "5 ", "05", "-0" and "" are all refused.
std::optional<int64_t> ParseStrictInt(std::string_view text, int64_t min, int64_t max);

enum class NameKind { Email, Phone };

struct AccountName {
    std::string key;  // the form accounts are looked up by
    NameKind kind = NameKind::Email;
};

// An e-mail address (compared without regard to letter case) or a phone number (its
// digits: a leading '+' and the spaces, dashes, dots and brackets between them are
// dropped, so a '+' that arrives unencoded in a form, as a space, finds the same
// account). Anything else is not a name.
std::optional<AccountName> NormaliseName(std::string_view text);

// What the ranking shows for an account: an address's part before the '@', or a phone
// number with all but its last four digits hidden. Addresses and numbers stay private.
std::string PublicName(const AccountName& name);

std::string Base64Url(const unsigned char* bytes, size_t size);

// The query string with the token's value replaced, for log lines.
std::string MaskSecrets(std::string_view query);

}  // namespace pwserver
