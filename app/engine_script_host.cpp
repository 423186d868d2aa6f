/*
 * Builds the script host around a ScriptRunner that receives this host together with the story's
 * state and services, then prepares that runner for the first frame. Preparation sets the display
 * mode, the screen size used for positions, and the flags loaded from configuration, then starts
 * the play-time count.
 */
#include "app/engine_script_host.h"

#include "resource/settings.h"

namespace velmira {

EngineScriptHost::EngineScriptHost(EventPump& pump, MainWindow& window, platform::Clock& clock,
                                   ScriptState& state, const ArchiveIndex& archives,
                                   const Trace& trace, const UserPreferences& preferences,
                                   MessageSink& sink, Chooser& chooser, ReadMarks& readMarks,
                                   LineRecorder& lineRecorder, Rollback& rollback)
    : pump_(pump), window_(window), clock_(clock), rollback_(rollback),
      runner_(*this, state, archives, trace, preferences, sink, chooser, readMarks, &lineRecorder) {
}

void EngineScriptHost::initialise(const EngineSettings& settings, const ConfigStore& config) {
    runner_.setScriptMode(ScriptMode::Adv);
    ScriptState& state = runner_.state();
    state.setScreenSize(settings.screenWidth, settings.screenHeight);
    // The flags are loaded from the configuration before play time starts counting.
    state.flags().load(config);
    state.startPlayTime();
}

} // namespace velmira
