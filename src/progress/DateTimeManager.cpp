/*
 * Moments are written as local date-time text and parsed back to seconds for comparison with the
 * wall clock. Missing or unreadable text reads as now in GetLastDateTime but as passed in the
 * period checks, which all go through IsPassed.
 */
#include "progress/DateTimeManager.h"

#include "platform/Log.h"
#include "platform/StoredSettings.h"
#include "platform/WallClock.h"

void DateTimeManager::SetDateTimeNow(const std::string& key) { store.SetString(key, pw::LocalDateTimeText(wall.Now())); }

double DateTimeManager::GetLastDateTime(const std::string& key) const {
    const std::string text = store.GetString(key, "");
    if (auto at = pw::ParseLocalDateTimeText(text)) return *at;
    if (!text.empty()) pw::Log::Warning("\"" + key + "\" holds \"" + text + "\", not a date; reading it as now");
    return wall.Now();
}

bool DateTimeManager::IsPassed(const std::string& key, double period) {
    const std::string text = store.GetString(key, "");
    const std::optional<double> at = pw::ParseLocalDateTimeText(text);
    if (!at) {
        if (!text.empty()) pw::Log::Warning("\"" + key + "\" holds \"" + text + "\", not a date; counting it as passed");
        return true;
    }
    // Reaching the period exactly counts as passed: with a period of 60, a difference of 59.9
    // seconds fails and 60 succeeds.
    if (wall.Now() - *at < period) return false;
    // A successful check uses up the stored moment, so even a caller that only asks has changed
    // the store.
    store.SetInt(key, 0);
    return true;
}

bool DateTimeManager::IsDayPassed(const std::string& key) { return IsPassed(key, 24 * 3600.0); }
bool DateTimeManager::IsHourPassed(const std::string& key) { return IsPassed(key, 3600.0); }
bool DateTimeManager::IsMinutesPassed(const std::string& key) { return IsPassed(key, 60.0); }

bool DateTimeManager::IsPeriodPassed(const std::string& key) {
    const RewardedAdsTime every = InitScript::Instance ? InitScript::Instance->dailyRewardedFrequencyTime : RewardedAdsTime::Day;
    switch (every) {
        case RewardedAdsTime::Day: return IsDayPassed(key);
        case RewardedAdsTime::Hour: return IsHourPassed(key);
        // Minute, and any value outside the enum, ends up here.
        default: return IsMinutesPassed(key);
    }
}
