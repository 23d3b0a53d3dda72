/*
 * Checks and rewrites text that comes in with requests, and prepares text that goes out.
 * NormaliseName trims its input and picks the e-mail or phone path by whether it holds an '@';
 * both paths yield one canonical key, from which PublicName derives a display form. The functions
 * share no state.
 */
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pwserver {

std::optional<int64_t> ParseStrictInt(std::string_view text, int64_t min, int64_t max) {
    // The longest int64_t text, -9223372036854775808, has 20 characters.
    if (text.empty() || text.size() > 20) return std::nullopt;
    if (text.front() != '-' && !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    // One spelling per number: no leading zeros, no "-0".
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    if (text.front() == '-' && digits == "0") return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a lone minus or an overflow as an error, and stops before trailing
    // characters, so 12a fails on end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

static bool IsAddressChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) != std::string_view::npos;
}

static std::optional<AccountName> NormaliseEmail(std::string_view text) {
    if (text.size() > 254) return std::nullopt;
    size_t at = text.find('@');
    // After this check local and domain each have at least one character, which front and back
    // below rely on.
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size()) return std::nullopt;
    if (text.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
    if (local.size() > 64 || local.front() == '.' || local.back() == '.') return std::nullopt;
    if (!std::all_of(local.begin(), local.end(), IsAddressChar)) return std::nullopt;
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos)
        return std::nullopt;
    if (domain.find('.') == std::string_view::npos) return std::nullopt;
    for (char c : domain) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.') return std::nullopt;
    }
    AccountName name;
    name.kind = NameKind::Email;
    name.key.reserve(text.size());
    for (char c : text) name.key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

static std::optional<AccountName> NormalisePhone(std::string_view text) {
    AccountName name;
    name.kind = NameKind::Phone;
    // Only digits reach the key: +1 (555) 010-2345 becomes 15550102345, 11 digits and within the 5
    // to 15 allowed. The same number without the plus gives the same key.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) name.key += c;
        else if (c == '+' && i == 0) continue;
        else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
        else return std::nullopt;
    }
    if (name.key.size() < 5 || name.key.size() > 15) return std::nullopt;
    return name;
}

std::optional<AccountName> NormaliseName(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty() || text.size() > 254) return std::nullopt;
    if (text.find('@') != std::string_view::npos) return NormaliseEmail(text);
    return NormalisePhone(text);
}

std::string PublicName(const AccountName& name) {
    if (name.kind == NameKind::Email) return name.key.substr(0, name.key.find('@'));
    // NormalisePhone's minimum of 5 digits keeps size minus 4 from wrapping and hides at least one
    // digit: 15550102345 becomes seven stars and 2345.
    return std::string(name.key.size() - 4, '*') + name.key.substr(name.key.size() - 4);
}

std::string Base64Url(const unsigned char* bytes, size_t size) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // The exact length without padding: 1, 2 or 3 bytes give 2, 3 or 4 characters.
    out.reserve((size * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 2 < size; i += 3) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // A single left-over byte fills two characters, the second completed with zero bits: 0xFF
    // gives indexes 63 and 48, so _w.
    if (i + 1 == size) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
    } else if (i + 2 == size) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
    }
    return out;
}

std::string MaskSecrets(std::string_view query) {
    std::string out;
    size_t start = 0;
    // The <= allows one more round with an empty pair when the query ends in '&', which keeps that
    // separator.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(start, end - start);
        // The test on start covers a query that begins with '&', where out is still empty at the
        // second pair.
        if (!out.empty() || start > 0) out += '&';
        size_t eq = pair.find('=');
        std::string_view key = pair.substr(0, eq);
        // otp=1234 becomes otp=***, a fixed mask that does not show the value's length. A pair
        // without '=' is copied as it is.
        if (eq != std::string_view::npos && (key == "user_token" || key == "password" || key == "otp"))
            out.append(key).append("=***");
        else
            out.append(pair);
        start = end + 1;
    }
    return out;
}

}  // namespace pwserver
