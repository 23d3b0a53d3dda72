#pragma once
// Reading the words and numbers people type on the command line and in scripts.

#include <charconv>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// The whole text as one number (no sign games, no trailing characters); false otherwise.
template <class T>
bool ParseNumber(const std::string& s, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            value = static_cast<T>(std::stod(s, &used));
            return used == s.size();
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

inline std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

inline std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
