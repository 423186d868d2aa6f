// Movie playback at 800 x 600: the processor time the real window's player spends per
// second of video (GStreamer's decoding, the frames presented through the window's movie
// texture, the sound to the desktop's sink) beside gst-launch-1.0 playing the same file
// with playbin and its own sinks, in the same run, turn about. Both are measured whole,
// every thread included: ours from the process's own account (getrusage), the peer's
// from the kernel's account of the child (wait4).
//
// Needs a display, the sample game's movie (which the build makes) and a video sink for
// the peer (ximagesink, from gstreamer1.0-x: without one, playbin decodes but shows
// nothing, and the benchmark refuses to run):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench/bench_movie
// Counters: ours_cpu_ms and peer_cpu_ms per second of video, ratio = ours / peer.
// Under Xvfb both draw on the processor: the peer converts to 32-bit pixels and puts them
// to the X server through shared memory; the window does the same through SDL's software
// renderer, converting the decoder's YUV planes as it draws.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gst/gst.h>

#include "platform/gstreamer/gst_movie.h"
#include "platform/sdl/sdl_platform.h"

extern char** environ;

namespace {

const std::string kMovie = std::string(VELMIRA_BINARY_DIR) + "/movie/dawn.ogv";
constexpr double kVideoSeconds = 4.0;

double cpuMs(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Plays the movie once in a window of its size; the processor time it took, in ms.
double playOurs(velmira::platform::SdlPlatform& platform, std::string& error) {
    velmira::platform::MoviePlayer* player = platform.moviePlayer();
    if (!player) {
        error = "this machine plays no movies";
        return -1;
    }
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    if (!player->open(kMovie, 0, error)) return -1;
    velmira::platform::Event event;
    while (player->playing()) {
        platform.events().waitFor(20);
        while (platform.events().poll(event)) {
        }
        player->poll();
    }
    getrusage(RUSAGE_SELF, &after);
    return cpuMs(after) - cpuMs(before);
}

// gst-launch-1.0 playbin on the same file; its processor time in ms.
double playPeer(std::string& error) {
    std::vector<std::string> words = {"/usr/bin/gst-launch-1.0", "-q", "playbin",
                                      "uri=file://" + std::filesystem::absolute(kMovie).string()};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        error = "gst-launch-1.0 cannot be started";
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "gst-launch-1.0 failed";
        return -1;
    }
    return cpuMs(usage);
}

void BM_MoviePlayback800x600(benchmark::State& state) {
    if (!velmira::platform::gstMoviesAvailable()) {
        state.SkipWithError("this machine plays no movies");
        return;
    }
    bool peerShows = false;
    for (const char* sink : {"ximagesink", "xvimagesink", "glimagesink"})
        if (GstElementFactory* factory = gst_element_factory_find(sink)) {
            gst_object_unref(factory);
            peerShows = true;
        }
    if (!peerShows) {
        state.SkipWithError("gst-launch-1.0 would show nothing: install gstreamer1.0-x");
        return;
    }
    velmira::platform::SdlPlatform platform;
    if (!platform.window().create(800, 600)) {
        state.SkipWithError("no window (run under a display)");
        return;
    }
    platform.window().show();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        std::string error;
        const double o = playOurs(platform, error);
        const double p = o < 0 ? -1 : playPeer(error);
        if (o < 0 || p < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        ours += o;
        peer += p;
        state.SetIterationTime(kVideoSeconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_cpu_ms"] = ours / n / kVideoSeconds;
    state.counters["peer_cpu_ms"] = peer / n / kVideoSeconds;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_MoviePlayback800x600)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
