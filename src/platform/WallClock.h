#pragma once
// The date and time of the world outside the game, for what goes on while the game is
// closed (the life clock counts the time a player was away). Game time (Clock) stands still
// in a pause and races headless; this one follows the system, unless a test fixes it to play
// a player who comes back a day later or sets the device clock back.

#include <optional>
#include <string>
#include <string_view>

namespace pw {

struct WallClock {
    // Seconds since 1970-01-01 00:00 UTC, with fraction.
    double Now() const;
    // Fixes the clock at `seconds`; nullopt hands it back to the system.
    void Set(std::optional<double> seconds) { fixed = seconds; }
    std::optional<double> fixed;
};

// The stored text of a moment in local time, "12/23/2026 03:04:05 +0100". The offset makes
// the text read back to the same second when summer time begins or ends in between.
std::string LocalDateTimeText(double seconds);
// The moment a text of that form names; a text without the offset is read as local time.
// nullopt when the text is not a date and time of that form.
std::optional<double> ParseLocalDateTimeText(std::string_view text);

}  // namespace pw
