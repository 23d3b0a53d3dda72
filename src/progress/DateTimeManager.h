#pragma once
// Moments kept in the stored settings under a key of the caller's choosing, and whether a
// day, an hour or a minute has passed since one (how often a reward may be offered).
// Elapsed time is compared whole: 24 hours is a day, 90 minutes more than an hour. A moment
// in the future (the device clock set back) has not passed.

#include <string>

#include "progress/InitScript.h"

namespace pw {
class StoredSettings;
struct WallClock;
}  // namespace pw

class DateTimeManager {
public:
    DateTimeManager(pw::StoredSettings& settings, const pw::WallClock& clock) : store(settings), wall(clock) {}

    void SetDateTimeNow(const std::string& key);
    // Seconds since 1970 UTC of the stored moment; now when there is none (or it is unreadable).
    double GetLastDateTime(const std::string& key) const;
    // True when nothing is stored, or when at least the period has passed; then the key is
    // set to 0, so it reads as passed until the caller stores a new moment.
    bool IsDayPassed(const std::string& key);
    bool IsHourPassed(const std::string& key);
    bool IsMinutesPassed(const std::string& key);
    // The check InitScript's dailyRewardedFrequencyTime names (a day without an InitScript).
    bool IsPeriodPassed(const std::string& key);

private:
    bool IsPassed(const std::string& key, double period);
    pw::StoredSettings& store;
    const pw::WallClock& wall;
};
