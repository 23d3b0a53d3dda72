/*
 * Gives wall time in seconds since 1970 and converts it to and from local date text.
 * LocalDateTimeText writes the UTC offset, so ParseLocalDateTimeText can recover the moment by
 * calendar arithmetic alone. Text without an offset goes through mktime and depends on the
 * machine's time zone. The text holds whole seconds, so fractions are lost on a round trip.
 */
#include "platform/WallClock.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pw {

double WallClock::Now() const {
    if (fixed) return *fixed;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

std::string LocalDateTimeText(double seconds) {
    // Floor, not truncation: -0.5 becomes -1, the second that contains it, instead of 0.
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    std::array<char, 48> text{};
    std::strftime(text.data(), text.size(), "%m/%d/%Y %H:%M:%S %z", &local);
    return text.data();
}

namespace {

// Reads exactly `width` decimal digits at `at`.
bool Digits(std::string_view text, size_t at, size_t width, int& value) {
    if (at + width > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1 and yoe
    // 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Days since 1 March: the month term is 0 for March and (153 + 2) / 5 = 31 for April.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return static_cast<long long>(era) * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

std::optional<double> ParseLocalDateTimeText(std::string_view text) {
    // "MM/DD/YYYY HH:MM:SS" and optionally " +hhmm" or " -hhmm".
    int month, day, year, hour, minute, second;
    // Fixing the length first makes every index below valid.
    if (text.size() != 19 && text.size() != 25) return std::nullopt;
    if (!Digits(text, 0, 2, month) || text[2] != '/' || !Digits(text, 3, 2, day) || text[5] != '/' ||
        !Digits(text, 6, 4, year) || text[10] != ' ' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
        return std::nullopt;
    // The month is tested before DaysInMonth uses it as an index. Second 60 is accepted and
    // carries into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    if (text.size() == 25) {
        int offsetHours, offsetMinutes;
        if (text[19] != ' ' || (text[20] != '+' && text[20] != '-') || !Digits(text, 21, 2, offsetHours) ||
            !Digits(text, 23, 2, offsetMinutes) || offsetHours > 18 || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: -0530 is -19800 seconds.
        const long long offset = (offsetHours * 3600LL + offsetMinutes * 60LL) * (text[20] == '-' ? -1 : 1);
        const long long local = DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
        // Local time is ahead of UTC by the offset, so 12:00:00 +0200 becomes 10:00:00 UTC.
        return static_cast<double>(local - offset);
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(t);
}

}  // namespace pw
