// What a save costs, step by step, beside one frame's compose of the same scene: the
// header's time and lines with the thumbnail (the scene scaled to 104 x 78), the five
// sections, and writing the slot file (scramble, write, fsync, rename: the disk's share).
// And a quick load: reading the file and applying it, the layers' pictures decoded again,
// to the first composed frame of the restored scene. And opening the save screen over 24
// saved slots: the pictures decoded, the 24 headers read (warm: the files are in the page
// cache) and their thumbnail buttons made, the first frame shown; then leaving it.
//
// The game is the sample game as the build packed it (VELMIRA_GAME_DIR, by default the
// release build's folder), played headless to its first page in the dusk scene, then
// closed; every benchmark works on that engine. Saves go to a temporary folder.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/engine.h"
#include "app/screen.h"
#include "bench/played_sample.h"
#include "platform/headless/headless_platform.h"
#include "resource/trace.h"
#include "save/save_slots.h"
#include "ui/save_screen.h"

namespace velmira {
namespace {

struct PlayedEngine : bench::PlayedSample {
    PlayedEngine() : PlayedSample(gameFolder(), options()) {}
    static std::string gameFolder() {
        const char* env = std::getenv("VELMIRA_GAME_DIR");
        const std::string game =
            env ? std::string(env) + "/" : VELMIRA_SOURCE_DIR "/build/release/";
        if (!std::filesystem::exists(game + "data/system.dat"))
            throw std::runtime_error("no sample game at " + game + " (set VELMIRA_GAME_DIR)");
        return game;
    }
    static platform::HeadlessOptions options() {
        platform::HeadlessOptions o;
        o.maxMs = 6000; // the dusk scene has faded in and its first page waits
        o.audio = false;
        return o;
    }
    SaveSlots& saves() { return *engine->saves(); }
    Surface& scene() { return engine->screen().frames().scene; }
};

PlayedEngine& played() {
    static PlayedEngine p;
    return p;
}

void BM_SaveHeaderAndThumbnail(benchmark::State& state) {
    SaveSlots& saves = played().saves(); // the game is played before the timing starts
    SlotHeader header;
    for (auto _ : state) {
        saves.fillHeader(header, {});
        saves.drawThumbnail(header);
        benchmark::DoNotOptimize(header.bytes().data());
    }
}
BENCHMARK(BM_SaveHeaderAndThumbnail)->Unit(benchmark::kMicrosecond);

void BM_SaveSections(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> body = played().saves().buildBody();
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_SaveSections)->Unit(benchmark::kMicrosecond);

void BM_SaveWriteFile(benchmark::State& state) {
    SlotHeader header;
    played().saves().fillHeader(header, {});
    const std::vector<uint8_t> body = played().saves().buildBody();
    for (auto _ : state)
        if (!played().saves().writeSlot(1, header, body)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveWriteFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveWhole(benchmark::State& state) {
    for (auto _ : state)
        if (!played().saves().save(1)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ComposeFrame(benchmark::State& state) {
    LayerStack& layers = played().engine->screen().layers();
    for (auto _ : state) {
        layers.markForRecomposition();
        layers.compose(played().scene());
        benchmark::DoNotOptimize(played().scene().pixels());
    }
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

void BM_QuickLoadToFirstFrame(benchmark::State& state) {
    if (!played().saves().save(1)) state.SkipWithError("save failed");
    LayerStack& layers = played().engine->screen().layers();
    for (auto _ : state) {
        if (!played().saves().load(1)) state.SkipWithError("load failed");
        layers.compose(played().scene());
        benchmark::DoNotOptimize(played().scene().pixels());
    }
}
BENCHMARK(BM_QuickLoadToFirstFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OpenSaveScreen(benchmark::State& state) {
    for (int32_t slot = 0; slot < SaveLoadScreen::kSlots; ++slot)
        if (!played().saves().save(slot)) state.SkipWithError("save failed");
    SaveLoadScreen& screen = *played().engine->saveScreen();
    for (auto _ : state) {
        screen.open(SlotScreenMode::Save);
        screen.close();
    }
}
BENCHMARK(BM_OpenSaveScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace velmira
