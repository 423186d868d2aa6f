// The engine's side of the script engine: gives the step loop the pumps, the clock and
// the window and owns the script runner that the main loop drives.
#pragma once

#include <cstdint>

#include "app/event_pump.h"
#include "app/main_window.h"
#include "save/rollback.h"
#include "script/script_host.h"
#include "script/script_runner.h"

namespace velmira {

class ArchiveIndex;
class ConfigStore;
class Trace;
struct EngineSettings;
struct UserPreferences;

class EngineScriptHost final : public ScriptHost {
  public:
    EngineScriptHost(EventPump& pump, MainWindow& window, platform::Clock& clock,
                     ScriptState& state, const ArchiveIndex& archives, const Trace& trace,
                     const UserPreferences& preferences, MessageSink& sink, Chooser& chooser,
                     ReadMarks& readMarks, LineRecorder& lineRecorder, Rollback& rollback);

    // Start-up: the initial display mode "adv", the screen size for positions, the flag
    // definitions and value files; the play time starts counting.
    void initialise(const EngineSettings& settings, const ConfigStore& config);
    // One turn of the main loop; false only when preparing the root script failed.
    bool runFrame() { return runner_.run(); }

    ScriptRunner& runner() { return runner_; }

    // ScriptHost
    bool pumpEvents() override { return pump_.pumpEvents(); }
    bool pumpAndPollInput(InputContext context, IdleSleep idle) override {
        return pump_.pumpAndPollInput(context, idle);
    }
    void idle() override { pump_.idle(); }
    bool quitSeen() const override { return pump_.quitSeen(); }
    void requestClose() override { window_.requestClose(); }
    void refreshTitle() override { window_.refreshTitle(); }
    platform::Clock& clock() override { return clock_; }
    void scriptRestarts() override { rollback_.scriptRestarts(); }
    void messageShown() override { rollback_.messageShown(); }
    // A page left because the program quits is no page to come back to.
    void pageEnded() override {
        if (!pump_.quitSeen()) rollback_.pageEnded();
    }
    void choiceTaken(int32_t number) override { rollback_.choiceTaken(number); }

  private:
    EventPump& pump_;
    MainWindow& window_;
    platform::Clock& clock_;
    // The pages' states kept for going back, told of the story's course.
    Rollback& rollback_;
    ScriptRunner runner_;
};

} // namespace velmira
