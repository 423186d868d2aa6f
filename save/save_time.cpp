/*
 * Converts a local time to the FILETIME stored in slot headers and back, and formats the date line
 * a slot shows. The conversion counts days from 1601 using the platform's day count shifted by the
 * constants below.
 */
#include "save/save_time.h"

#include <cstdio>

namespace velmira {
namespace {

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = -platform::daysFromCivil(1601, 1, 1);

} // namespace

uint64_t fileTimeOf(const platform::LocalTime& time) {
    // For 1601-01-01 00:00:01.000: days is 0 and ms is 1000, giving 10,000,000 ticks.
    const int64_t days = platform::daysFromCivil(time.year, time.month, time.day) + kEpochDays;
    const int64_t ms = days * kMsPerDay +
                       ((int64_t{time.hour} * 60 + time.minute) * 60 + time.second) * 1000 +
                       time.millisecond;
    return ms < 0 ? 0 : static_cast<uint64_t>(ms) * kTicksPerMs;
}

platform::LocalTime localTimeOfFileTime(uint64_t fileTime) {
    const platform::LocalTime start{1601, 1, 1, 0, 0, 0, 0};
    // The division drops any ticks below a millisecond.
    return platform::addMilliseconds(start, fileTime / kTicksPerMs);
}

std::string dateLine(const platform::LocalTime& time) {
    char line[64];
    std::snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return line;
}

} // namespace velmira
