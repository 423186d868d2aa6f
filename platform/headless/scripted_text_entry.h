// Headless text entry: the timeline types ("text 灯台の記録") into the field open at that
// time, as committed text; keys ("key Return") reach the field as they reach the game.
// Text typed while no field is open goes nowhere, and the run log says so. Opening and
// closing a field go to the run log too.
#pragma once

#include <string_view>

#include "platform/text_entry.h"

namespace velmira::platform {

class RunLog;
class TimelineEventQueue;

class ScriptedTextEntry final : public TextEntry {
  public:
    ScriptedTextEntry(TimelineEventQueue& events, RunLog& log) : events_(events), log_(log) {}

    void start(const FrameRect& area) override;
    void stop() override;

    // The timeline's `text` entry of the given line: one TextInput event when a field is
    // open.
    void type(std::string_view utf8, int line);
    bool open() const { return open_; }

  private:
    TimelineEventQueue& events_;
    RunLog& log_;
    bool open_ = false;
};

} // namespace velmira::platform
