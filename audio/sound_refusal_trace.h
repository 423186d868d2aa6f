// The trace line of a sound that was read but cannot be played: more channels than two, a
// rate outside 1000-192000 Hz, no samples, more PCM than a buffer holds, or no memory for
// it. Such a sound is silent, as every failed sound is; the line names the file, the
// reason and what the file says of itself, so that an author can find out why (one line):
//
//   音声『se\boom.ogg』を再生できません（チャンネル数は1か2まで）:
//   8チャンネル、44100Hz、4410フレーム
//
// A file that is no Ogg Vorbis, or a chain of more logical streams than the decoder takes,
// says nothing of itself: its line ends after the reason.
//
// Each channel keeps its own instance, which writes at most one line a second (of the
// platform clock): a script retrying a refused effect in a loop leaves one line, not a
// flood, and the refusals in between are not written.
#pragma once

#include <cstdint>
#include <string_view>

#include "audio/sound_device.h"
#include "platform/clock.h"
#include "resource/trace.h"

namespace velmira {

class SoundRefusalTrace {
  public:
    static constexpr uint32_t kQuietMs = 1000;

    SoundRefusalTrace(const Trace& trace, platform::Clock& clock) : trace_(trace), clock_(clock) {}

    // folder\name was refused for `why` (not None); format and frames as the file says.
    void refused(std::string_view folder, std::string_view name, SoundRefusal why, PcmFormat format,
                 int64_t frames);

  private:
    const Trace& trace_;
    platform::Clock& clock_;
    bool written_ = false;
    uint32_t lastMs_ = 0; // when the last line was written
};

} // namespace velmira
