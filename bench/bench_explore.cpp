// Routes and distinct states explored per second of wall time by velmira-tool explore: over
// the sample game as the build packed it (VELMIRA_GAME_DIR, by default the build's
// sample_game/), with one process at a time and two, and with --second-visit; and over a
// generated game of N menus in a row, two choices each, whose branches rejoin, for N = 2,
// 8, 12 and 20. There is no peer program to set beside it; the counters say what an
// exploration of the rejoining game costs as N grows: runs (one per choice point and one
// per choice of a state explored: 2N + 1) and states (N), which the time follows.
//   cmake --build build/bench --target bench_explore velmira velmira-tool sample_game &&
//   build/bench/bench/bench_explore
// Each exploration takes a second or more, so each is timed once (wall time, the runs
// being other processes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "platform/process.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

// A number of the JSON summary line ("routes": 9), or -1.
double summaryNumber(const std::string& out, const std::string& key) {
    const size_t summary = out.rfind("{\"kind\": \"summary\"");
    if (summary == std::string::npos) return -1;
    const size_t at = out.find("\"" + key + "\": ", summary);
    if (at == std::string::npos) return -1;
    return std::strtod(out.c_str() + at + key.size() + 4, nullptr);
}

void explore(benchmark::State& state, const std::string& game, std::vector<std::string> options) {
    std::vector<std::string> argv = {VELMIRA_TOOL_PATH, "explore", "--format", "json"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(game);
    double routes = 0, states = 0, runs = 0;
    for (auto _ : state) {
        std::string out;
        const auto start = std::chrono::steady_clock::now();
        const int status = platform::runProgram(argv, out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != 0 || summaryNumber(out, "routes") < 0) {
            state.SkipWithError("the exploration failed (is the game built?)");
            return;
        }
        routes += summaryNumber(out, "routes");
        states += summaryNumber(out, "states");
        runs += summaryNumber(out, "runs");
    }
    state.counters["routes/s"] = benchmark::Counter(routes, benchmark::Counter::kIsRate);
    state.counters["states/s"] = benchmark::Counter(states, benchmark::Counter::kIsRate);
    state.counters["states"] = states / static_cast<double>(state.iterations());
    state.counters["runs"] = runs / static_cast<double>(state.iterations());
}

std::string sampleGame() {
    const char* env = std::getenv("VELMIRA_GAME_DIR");
    return env ? env : VELMIRA_SAMPLE_GAME_DIR;
}

void BM_ExploreSample(benchmark::State& state) {
    explore(state, sampleGame(), {"--jobs", std::to_string(state.range(0))});
}
void BM_ExploreSampleSecondVisit(benchmark::State& state) {
    explore(state, sampleGame(), {"--jobs", "2", "--second-visit"});
}

// N menus in a row, each after a page; both choices of each lead to the next menu.
void BM_ExploreRejoiningMenus(benchmark::State& state) {
    test::TempGame game;
    std::string story;
    for (int64_t i = 0; i < state.range(0); ++i)
        story += "ページ\n.SELECT\n右\n左\n.CASE 1\n.wait 10\n.CASE 2\n.wait 20\n.ENDSEL\n";
    story += "おわり\n.wait 0\n";
    test::addGame(game, story,
                  test::GameSetup().size(640, 480).member("img\\sys_select_item.png",
                                                          test::rgbaPng(600, 192, [](int, int) {
                                                              return test::Rgba{90, 90, 200, 255};
                                                          })));
    explore(state, game.dir(), {"--jobs", "2"});
}

BENCHMARK(BM_ExploreSample)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ExploreSampleSecondVisit)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ExploreRejoiningMenus)
    ->Arg(2)
    ->Arg(8)
    ->Arg(12)
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace velmira
