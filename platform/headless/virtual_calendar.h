// The headless calendar: a fixed start date plus the virtual clock's time since the start
// of the run, so that a save made at the same moment of the same run carries the same
// date every time.
#pragma once

#include "platform/calendar.h"
#include "platform/headless/virtual_clock.h"

namespace velmira::platform {

// What a headless run's calendar shows at virtual time 0 unless told otherwise (--date).
inline constexpr LocalTime kHeadlessStartDate{2000, 1, 1, 0, 0, 0, 0};

class VirtualCalendar final : public Calendar {
  public:
    VirtualCalendar(const VirtualClock& clock, LocalTime start) : clock_(clock), start_(start) {}
    LocalTime now() override { return addMilliseconds(start_, clock_.elapsedMs()); }

  private:
    const VirtualClock& clock_;
    LocalTime start_;
};

} // namespace velmira::platform
