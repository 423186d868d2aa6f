// What the script engine needs from the application above it. The Engine in app/
// implements it; tests use a small host over a virtual clock.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "script/input_context.h"

namespace velmira {

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    // Dispatches every waiting window event without blocking. False once the quit
    // event has been seen: every loop of the script then returns.
    virtual bool pumpEvents() = 0;
    // The pump of every interactive wait: idles when asked or when the window is inactive,
    // dispatches events through the shortcuts of the input context and samples input
    // into the pending action. False once quitting.
    virtual bool pumpAndPollInput(InputContext context, IdleSleep idle) = 0;
    // A turn with nothing to do (the root script ended and starts again): idles as a pump
    // turn does, so that a script that never waits neither spins the processor nor stops
    // time in a headless run.
    virtual void idle() = 0;
    virtual bool quitSeen() const = 0;
    // Posts the window's close request, so the quit question runs at the next pump.
    virtual void requestClose() = 0;
    // Rebuilds the window title (title setting, chapter name, play time).
    virtual void refreshTitle() = 0;
    virtual platform::Clock& clock() = 0;

    // What the step loop tells of the story's course, for rollback (nothing by default): the
    // script starts again (from the top, or from a load's or a step back's positions); a
    // message was handed to the page display; the resume point moved at a page's end (a
    // message in the box layouts, a page break) or the story starts from the top of its
    // start script; the choice menu closed with a choice.
    virtual void scriptRestarts() {}
    virtual void messageShown() {}
    virtual void pageEnded() {}
    virtual void choiceTaken(int32_t /*number*/) {}
};

} // namespace velmira
