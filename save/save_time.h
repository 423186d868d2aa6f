// The time stamps of a saved game: the time of saving as a FILETIME (100-nanosecond
// units since 1601-01-01 00:00, taken from the local time, not UTC) and the date line a
// slot shows, "YYYY/MM/DD HH:MM".
#pragma once

#include <cstdint>
#include <string>

#include "platform/calendar.h"

namespace velmira {

// The FILETIME of a local time; 0 for a time before 1601.
uint64_t fileTimeOf(const platform::LocalTime& time);
// The local time a FILETIME names (save-info shows it).
platform::LocalTime localTimeOfFileTime(uint64_t fileTime);
// "%04d/%02d/%02d %02d:%02d" of year, month, day, hour and minute.
std::string dateLine(const platform::LocalTime& time);

} // namespace velmira
