// The play time: whole minutes counted so far plus the clock mark from which the current
// minutes run. The title shows it; a save stores it and a loaded save takes it back. It
// starts counting when the program starts and nothing resets it when the scenario starts
// again: it is the time since the program started or the last loaded save, whichever is
// later, plus the minutes that save held.
//
// Every function takes the clock's present value (platform::Clock::now), so that the
// counter is plain arithmetic: differences are taken modulo 2^32.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velmira {

class RecordContainer;

class PlayTime {
  public:
    // Start-up: 0 minutes from now on.
    void start(uint32_t now) {
        minutes_ = 0;
        mark_ = now;
    }
    // The play time in whole minutes.
    uint32_t minutes(uint32_t now) const {
        return minutes_ + platform::elapsed(mark_, now) / 60000;
    }
    // A save's "PlayTime" (4 bytes): the counter first takes its whole minutes, so the
    // seconds since the last whole minute are dropped at every save and load; a loaded
    // value then replaces the minutes (one of another size leaves them).
    void record(RecordContainer& section, uint32_t now);

  private:
    uint32_t minutes_ = 0;
    uint32_t mark_ = 0;
};

} // namespace velmira
