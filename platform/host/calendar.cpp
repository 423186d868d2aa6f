#include <time.h>

#include "platform/calendar.h"

namespace velmira::platform {

LocalTime hostLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    LocalTime out;
    if (!localtime_r(&now.tv_sec, &local)) return out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    out.millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
    return out;
}

} // namespace velmira::platform
