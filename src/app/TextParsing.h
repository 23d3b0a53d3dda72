#pragma once
// Reading the words and numbers people type on the command line and in scripts, and showing
// their text back in messages.

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/TextWords.h"

// True when `s` is a plain decimal: an optional minus, digits, and (for a floating type) an
// optional point. No plus sign, exponent, hex, "inf" or "nan", no spaces: strtod's extras
// would let `wait inf` or `wait 0x1p30` through as a number of seconds that never ends.
inline bool IsPlainDecimal(std::string_view s, bool fraction) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && fraction && !point) point = true;
        else return false;
    }
    return digits > 0;
}

// The whole text as one plain decimal that fits T; false otherwise (`value` then untouched).
template <class T>
bool ParseNumber(std::string_view s, T& value) {
    if (!IsPlainDecimal(s, std::is_floating_point_v<T>)) return false;
    T parsed{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) r = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::fixed);
    else r = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    value = parsed;
    return true;
}

// As ParseNumber, and within [low, high].
template <class T>
bool ParseNumberIn(std::string_view s, T low, T high, T& value) {
    T parsed{};
    if (!ParseNumber(s, parsed) || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// "a whole number from 0 to 99" or "a decimal number from 0 to 3600", for error messages.
template <class T>
std::string RangeText(T low, T high) {
    auto text = [](T v) {
        std::string t = std::to_string(v);
        if constexpr (std::is_floating_point_v<T>) {
            t.erase(t.find_last_not_of('0') + 1);
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        return t;
    };
    return std::string(std::is_floating_point_v<T> ? "a decimal number" : "a whole number") + " from " + text(low) +
           " to " + text(high);
}

// The text with every byte a terminal could act on written as \xNN (and a backslash as \\),
// so a message that quotes a script or an argument cannot move the cursor, recolour the
// terminal or split one error over several lines. Well-formed UTF-8 letters stay as they are.
std::string EscapeForTerminal(std::string_view text);
