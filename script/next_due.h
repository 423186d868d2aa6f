// When a waiting loop next has something to show or decide unless an event comes first:
// the earliest of the times its parts name. Each part of what the loop shows or watches
// says when it next changes (the wait icon's next cell, the auto-advance time); a part
// that changes with every turn, or whose change only polling finds (a cross-fade, an
// animated layer, the end of a voice, a pad), makes the next turn due at once. The pump
// idles until the due time (EventPump::pumpAndPollInput), so a loop that names its due
// times costs one turn per change instead of one per millisecond.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velmira {

class NextDue {
  public:
    // The longest idle one due time asks for: the clock's differences hold 2^31 - 1 ms.
    static constexpr uint32_t kMaxAheadMs = 0x7FFFFFFF;

    // Nothing is due yet: the loop waits for an event alone (kMaxAheadMs at most).
    explicit NextDue(uint32_t now) : now_(now), ahead_(kMaxAheadMs) {}
    // Due at the next turn, as every turn of a loop that names no due times is.
    static NextDue nextTurn(uint32_t now) {
        NextDue due(now);
        due.everyTurn();
        return due;
    }

    // Something changes at the time `when`; a time already reached is due at once.
    void at(uint32_t when) {
        const auto ahead = static_cast<int32_t>(when - now_);
        if (ahead <= 0) {
            ahead_ = 0;
        } else if (static_cast<uint32_t>(ahead) < ahead_) {
            ahead_ = static_cast<uint32_t>(ahead);
        }
    }
    // Something changes with every turn, or only polling finds out when.
    void everyTurn() { ahead_ = 0; }

    // The time the due times were counted from.
    uint32_t now() const { return now_; }
    // The earliest due time.
    uint32_t when() const { return now_ + ahead_; }
    // True when the next turn is due at once: the pump only paces it.
    bool atNextTurn() const { return ahead_ == 0; }

  private:
    uint32_t now_;
    uint32_t ahead_; // ms from now_ to the earliest due time
};

} // namespace velmira
