// The headless speech service: what would be said goes to the run log as
//   1200 ms: speak "老人: 潮の匂いが…"
// and a stop while something was said as "speech stopped", so that tests check the words
// without a speech service.
#pragma once

#include "platform/speech.h"

namespace velmira::platform {

class RunLog;

class HeadlessSpeech final : public Speech {
  public:
    explicit HeadlessSpeech(RunLog& log) : log_(log) {}

    bool speak(std::string_view textUtf8) override;
    void stop() override;

  private:
    RunLog& log_;
    bool speaking_ = false; // something was said since the last stop
};

} // namespace velmira::platform
