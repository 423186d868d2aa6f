/*
 * Saving or loading play time first folds the elapsed whole minutes into the counter.
 */
#include "script/play_time.h"

#include "resource/record_container.h"

namespace velmira {

void PlayTime::record(RecordContainer& section, uint32_t now) {
    minutes_ = minutes(now);
    mark_ = now;
    section.u32("PlayTime", minutes_);
}

} // namespace velmira
