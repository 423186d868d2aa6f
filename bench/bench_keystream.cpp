// Descrambling an archive member: Keystream::apply over the 1.44 MB of an 800 x 600
// picture, beside memcpy of the same bytes (what touching them at least costs). Every
// iteration times one pass of each; the counters take the fastest pass of each, which a
// shared machine's load disturbs least: gb_per_s for the keystream and vs_memcpy, the
// ratio of its time to memcpy's. Both loops of apply run (the portable one is the baseline
// x86-64 build; AVX2 when the processor has it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "resource/keystream.h"

namespace velmira {
namespace {

constexpr size_t kBytes = size_t{800} * 600 * 3;

using Clock = std::chrono::steady_clock;

double nsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_KeystreamApply(benchmark::State& state) {
    if (!selectKeystreamKernels(state.range(0) ? KeystreamKernels::Avx2
                                               : KeystreamKernels::Portable)) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    std::vector<uint8_t> data(kBytes), copy(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        data[i] = uint8_t(i * 131 >> 3);
    double applyNs = 1e18, memcpyNs = 1e18;
    uint32_t key = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        Keystream stream(Keystream::kArchiveSeed + (key++ & 255));
        stream.apply(data.data(), data.size());
        benchmark::ClobberMemory();
        const double ns = nsSince(start);
        applyNs = std::min(applyNs, ns);
        state.SetIterationTime(ns * 1e-9);

        start = Clock::now();
        std::memcpy(copy.data(), data.data(), kBytes);
        benchmark::ClobberMemory();
        memcpyNs = std::min(memcpyNs, nsSince(start));
    }
    state.counters["gb_per_s"] = double(kBytes) / applyNs;
    state.counters["vs_memcpy"] = applyNs / memcpyNs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_KeystreamApply)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

} // namespace
} // namespace velmira
