// The calendar: the local date and time, to the millisecond. The engine stamps saves with
// it (the time of saving and the date line a slot shows). The real program asks the
// system; the headless one counts from a fixed start date by its virtual clock, so that
// the same run writes the same save bytes every time.
#pragma once

#include <cstdint>

namespace velmira::platform {

struct LocalTime {
    int32_t year = 1601;
    int32_t month = 1; // 1-12
    int32_t day = 1;   // 1-31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class Calendar {
  public:
    virtual ~Calendar() = default;
    virtual LocalTime now() = 0;
};

// Days from 1970-01-01 to the date (negative before it), in the proleptic Gregorian
// calendar; and back. Exact for every date a 32-bit year can name.
constexpr int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
};

constexpr CivilDate civilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int32_t day = static_cast<int32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int32_t month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The time ms milliseconds after start (the headless calendar's arithmetic). The fields
// of start are taken as they stand, so a start of 24:00 is the next day's midnight.
constexpr LocalTime addMilliseconds(const LocalTime& start, uint64_t ms) {
    const int64_t startMs =
        ((daysFromCivil(start.year, start.month, start.day) * 24 + start.hour) * 60 +
         start.minute) *
            60000 +
        int64_t{start.second} * 1000 + start.millisecond;
    const int64_t total = startMs + static_cast<int64_t>(ms);
    const int64_t dayMs = 86400000;
    const int64_t days = (total >= 0 ? total : total - (dayMs - 1)) / dayMs;
    const int64_t inDay = total - days * dayMs;
    const CivilDate date = civilFromDays(days);
    LocalTime out;
    out.year = static_cast<int32_t>(date.year);
    out.month = date.month;
    out.day = date.day;
    out.hour = static_cast<int32_t>(inDay / 3600000);
    out.minute = static_cast<int32_t>(inDay / 60000 % 60);
    out.second = static_cast<int32_t>(inDay / 1000 % 60);
    out.millisecond = static_cast<int32_t>(inDay % 1000);
    return out;
}

// The local time of this machine, as the system tells it.
LocalTime hostLocalTime();

// The system's calendar (both backends' real one).
class HostCalendar final : public Calendar {
  public:
    LocalTime now() override { return hostLocalTime(); }
};

} // namespace velmira::platform
