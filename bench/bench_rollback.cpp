// What rollback costs on the sample game: taking one page's state (the save sections kept in
// memory, as the step loop takes one at every page's end) beside a plain memcpy of the same
// number of bytes, and the ring's memory once the whole game was played.
//
// The game is the sample game the build gathered (VELMIRA_SAMPLE_GAME_DIR), played headless
// with rollback on, Ctrl held and every choice menu's first choice taken, for a minute of
// virtual time (the story to its end and on from the start); the page states were taken as
// it went. The counters say how many the ring holds
// (at most 100), their bytes, and the largest.
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/engine.h"
#include "bench/played_sample.h"
#include "platform/headless/headless_platform.h"
#include "resource/engine_preferences.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "save/rollback.h"

namespace velmira {
namespace {

struct PlayedEngine : bench::PlayedSample {
    size_t pages = 0, bytes = 0;

    PlayedEngine() : PlayedSample(VELMIRA_SAMPLE_GAME_DIR "/", options(), turnRollbackOn) {
        pages = engine->rollback()->pages();
        bytes = engine->rollback()->bytes();
    }
    static void turnRollbackOn(const std::string& saveDir) {
        EnginePreferences on;
        on.rollback = true;
        if (!on.save(SaveFolder(saveDir))) throw std::runtime_error("cannot write engine.cfg");
    }
    static platform::HeadlessOptions options() {
        // Ctrl held skips the pages; Down and Enter every 300 ms take the first choice of
        // every menu (on a page they only turn it).
        std::string timeline = "100 keydown Control_L\n";
        for (int ms = 400; ms < 60000; ms += 300)
            timeline +=
                std::to_string(ms) + " key Down\n" + std::to_string(ms + 100) + " key Return\n";
        platform::HeadlessOptions o;
        std::string error;
        if (!platform::Timeline::parse(timeline, "/", o.timeline, error))
            throw std::runtime_error(error);
        o.maxMs = 60000;
        o.audio = false;
        return o;
    }
};

PlayedEngine& played() {
    static PlayedEngine p;
    return p;
}

void BM_TakePageState(benchmark::State& state) {
    Rollback& rollback = *played().engine->rollback();
    for (auto _ : state) {
        rollback.messageShown();
        rollback.pageEnded();
    }
    state.counters["ring_pages_after_play"] = double(played().pages);
    state.counters["ring_bytes_after_play"] = double(played().bytes);
    state.counters["state_bytes_now"] = double(rollback.bytes() / rollback.pages());
}
BENCHMARK(BM_TakePageState)->Unit(benchmark::kMicrosecond);

// The peer: copying as many bytes as one page state holds, into a fresh vector each time.
void BM_CopySameBytes(benchmark::State& state) {
    Engine& engine = *played().engine;
    const size_t size = engine.rollback()->bytes() / engine.rollback()->pages();
    const std::vector<uint8_t> source(size, 1);
    for (auto _ : state) {
        std::vector<uint8_t> copy(size);
        std::memcpy(copy.data(), source.data(), size);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmira
