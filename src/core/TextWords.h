#pragma once
// White space and words as every line the game reads sees them: scripts, board rows and the
// command line. A line that trims to something always has a first word, because trimming and
// splitting share this one definition (the C locale's, so a form feed or a vertical tab is
// space like any other).

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kWhiteSpaceChars = " \t\r\n\v\f";

inline bool IsWhiteSpace(char c) { return kWhiteSpaceChars.find(c) != std::string_view::npos; }

inline std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(kWhiteSpaceChars);
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(kWhiteSpaceChars);
    return std::string(s.substr(b, e - b + 1));
}

inline std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(kWhiteSpaceChars, at)) != std::string_view::npos) {
        size_t end = line.find_first_of(kWhiteSpaceChars, at);
        if (end == std::string_view::npos) end = line.size();
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}
