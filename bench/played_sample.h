// The sample game played headless before any timing starts, for the benchmarks that work
// on a running engine. Its saves go to a temporary folder, removed with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/engine.h"
#include "platform/headless/headless_platform.h"
#include "resource/trace.h"
#include "ui/engine_observer.h"

namespace velmira::bench {

struct PlayedSample {
    std::string saveDir;
    platform::HeadlessPlatform platform;
    Trace trace;
    EngineObserver observer;
    std::unique_ptr<Engine> engine;

    // game: the folder that holds data/ (with its slash); prepare: what goes into the save
    // folder before the engine starts. The engine runs until the options' timeline ends.
    PlayedSample(const std::string& game, platform::HeadlessOptions options,
                 const std::function<void(const std::string& saveDir)>& prepare = {})
        : saveDir(temporaryFolder()), platform(std::move(options)) {
        if (prepare) prepare(saveDir);
        engine = std::make_unique<Engine>(platform, EnginePaths{game + "data/", saveDir, game},
                                          trace, observer);
        engine->run();
    }
    ~PlayedSample() {
        engine.reset();
        std::filesystem::remove_all(saveDir);
    }
    PlayedSample(const PlayedSample&) = delete;
    PlayedSample& operator=(const PlayedSample&) = delete;

  private:
    static std::string temporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmira-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        return pattern + "/";
    }
};

} // namespace velmira::bench
