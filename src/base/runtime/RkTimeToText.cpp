#include "base/runtime/RkTimeToText.h"

#include <cstdio>
#include <ctime>

namespace {

// The last second the Windows conversion accepts: 3000-12-31 23:59:59 UTC.
constexpr std::int64_t kLatestTime = 32535215999;

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool TimeToText(std::int64_t time, RkString& out) {
    if (time < 0 || time > kLatestTime) {
        return false;
    }
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm calendar{};
    if (gmtime_r(&seconds, &calendar) == nullptr) {
        return false;
    }
    // The names come from our own tables, so the process locale plays no part.
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kWeekdays[calendar.tm_wday],
                  kMonths[calendar.tm_mon], calendar.tm_mday, calendar.tm_hour, calendar.tm_min, calendar.tm_sec,
                  calendar.tm_year + 1900);
    out = text;
    return true;
}
