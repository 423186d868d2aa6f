// What the save slots report: a game saved into a slot or loaded from it. The engine's
// observer (ui/engine_observer.h) is one, so automation and tests hear of every save and
// load whichever screen or key asked for it. Both functions have an empty default.
#pragma once

#include <cstdint>

namespace velmira {

class SaveObserver {
  public:
    virtual ~SaveObserver() = default;
    // A game was saved into the slot, or loaded from it (ok), or the attempt failed (the
    // slot's file could not be written, or read).
    virtual void saved(int32_t slot, bool ok) {}
    virtual void loaded(int32_t slot, bool ok) {}
};

} // namespace velmira
