// Frames paced to the display: at most one present per refresh of the monitor, whether
// or not the renderer waits for the vertical blank itself. The refresh slots lie on a
// grid anchored at a present, slot k at anchor + floor(k * 1000 / rate) ms, so that a
// 60 Hz display gets 16, 17, 17, 16, ... ms between frames and never more than 60 a
// second; a present that comes more than a slot late (the scene rested) anchors the grid
// anew. The waiting loops turn at the slots (EventPump), the screen waits for the next
// slot before it presents (Screen::present). Times are the platform clock's.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velmira {

class FramePacer {
  public:
    // Used where the window does not know its display's rate.
    static constexpr int32_t kDefaultRate = 60;

    // The display's refresh rate in Hz; 0 or anything out of 1-1000 means unknown.
    void setRefreshRate(int32_t hz) {
        const int32_t rate = hz > 0 && hz <= 1000 ? hz : kDefaultRate;
        if (rate == rate_) return;
        rate_ = rate;
        anchored_ = false;
    }
    int32_t refreshRate() const { return rate_; }

    // The earliest time the next frame may be presented (now when nothing was yet).
    uint32_t nextSlot(uint32_t now) const { return anchored_ ? slot(count_ + 1) : now; }
    // When a waiting loop that shows something with every turn takes its next turn: the
    // next slot, or one refresh from now when that slot has passed (the loop presented
    // nothing in it), so that a loop that presents nothing does not spin.
    uint32_t nextTurnAt(uint32_t now) const {
        const uint32_t next = nextSlot(now);
        if (anchored_ && !platform::reached(now, next)) return next;
        return now + static_cast<uint32_t>(1000 / rate_);
    }
    // A frame was presented at `now` (at or after nextSlot()).
    void presented(uint32_t now) {
        if (anchored_ && !platform::reached(now, slot(count_ + 2))) {
            if (++count_ == rate_) { // a whole second: the grid moves on by 1000 ms
                anchor_ += 1000;
                count_ = 0;
            }
            return;
        }
        anchored_ = true;
        anchor_ = now;
        count_ = 0;
    }

  private:
    uint32_t slot(int32_t k) const {
        return anchor_ + static_cast<uint32_t>(int64_t{k} * 1000 / rate_);
    }

    int32_t rate_ = kDefaultRate;
    bool anchored_ = false;
    uint32_t anchor_ = 0;
    int32_t count_ = 0; // the slot of the last present, counted from the anchor
};

} // namespace velmira
