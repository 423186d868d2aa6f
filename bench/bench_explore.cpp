// Routes explored per second of wall time: velmira-tool explore over the sample game as
// the build packed it (VELMIRA_GAME_DIR, by default the build's sample_game/), one run of
// the headless engine per route and per menu reached, with one process at a time and two;
// and with --second-visit, every route played again over the flags it left.
//   cmake --build build/bench --target bench_explore velmira velmira-tool sample_game &&
//   build/bench/bench/bench_explore
// Each exploration takes seconds, so each is timed once (wall time, the runs being
// other processes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/process.h"

namespace velmira {
namespace {

void explore(benchmark::State& state, bool secondVisit) {
    const char* env = std::getenv("VELMIRA_GAME_DIR");
    const std::string game = env ? env : VELMIRA_SAMPLE_GAME_DIR;
    std::vector<std::string> argv = {VELMIRA_TOOL_PATH, "explore", "--jobs",
                                     std::to_string(state.range(0))};
    if (secondVisit) argv.push_back("--second-visit");
    argv.push_back(game);
    double routes = 0;
    for (auto _ : state) {
        std::string out;
        const auto start = std::chrono::steady_clock::now();
        const int status = platform::runProgram(argv, out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        // The summary, last: "54 routes (48 second visits) in 24.7 virtual minutes: ..."
        const size_t last = out.rfind(" route");
        const size_t begin = out.rfind('\n', last);
        if (status != 0 || last == std::string::npos) {
            state.SkipWithError("the exploration failed (is the sample game built?)");
            return;
        }
        routes += std::strtod(out.c_str() + (begin == std::string::npos ? 0 : begin + 1), nullptr);
    }
    state.counters["routes/s"] = benchmark::Counter(routes, benchmark::Counter::kIsRate);
}

void BM_Explore(benchmark::State& state) {
    explore(state, false);
}
void BM_ExploreSecondVisit(benchmark::State& state) {
    explore(state, true);
}
BENCHMARK(BM_Explore)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ExploreSecondVisit)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace velmira
