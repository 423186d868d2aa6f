#include "app/engine_script_host.h"

#include "resource/settings.h"

namespace velmira {

EngineScriptHost::EngineScriptHost(MessagePump& pump, MainWindow& window, platform::Clock& clock,
                                   const ArchiveIndex& archives, const Trace& trace,
                                   const SaveFolder& saveFolder, const UserPreferences& preferences,
                                   MessageSink& sink, Chooser& chooser, ReadMarks& readMarks,
                                   LineRecorder& lineRecorder)
    : pump_(pump), window_(window), clock_(clock),
      runner_(*this, archives, trace, saveFolder, preferences, sink, chooser, readMarks,
              &lineRecorder) {}

void EngineScriptHost::initialise(const EngineSettings& settings, const ConfigStore& config) {
    runner_.setScriptMode(ScriptMode::Adv);
    runner_.setScreenSize(settings.screenWidth, settings.screenHeight);
    runner_.flags().load(config);
    runner_.startPlayTime();
}

TitleInfo EngineScriptHost::titleInfo() const {
    return TitleInfo{runner_.chapterName(), runner_.scriptMode() == ScriptMode::System,
                     runner_.playMinutes()};
}

} // namespace velmira
