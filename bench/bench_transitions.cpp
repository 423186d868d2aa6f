// One cross-fade frame of an 800 x 600 Bgr24 screen (1.44 MB per buffer), both formulas,
// side by side with what any such loop must at least pay: reading two frames and writing
// one; and one frame of each wipe beside the cross-fade. The reference ORs the two inputs in the
// same 16-byte vectors the kernels use, so it is vectorised at any optimisation level and costs one
// instruction per vector: it measures the memory traffic, not the compiler (two memcpy calls would
// write twice and a plain byte loop is not vectorised at -O2). Counters: ns_per_frame and
// vs_reference, the ratio to the reference measured alongside; the wipes add vs_cross_fade, the
// ratio to a plain cross-fade frame measured alongside too (a wipe also reads its rule picture, one
// byte per pixel). Both kernel sets run (the portable one is
// the baseline x86-64 build; AVX2 when the processor has it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/blitter.h"
#include "graphics/transitions.h"

namespace velmira {
namespace {

constexpr size_t kPixels = size_t{800} * 600;
constexpr size_t kBytes = kPixels * 3;

struct Frames {
    std::vector<uint8_t> front, scene, previous, rule;
    Frames() : front(kBytes), scene(kBytes), previous(kBytes), rule(kPixels) {
        uint32_t seed = 12345;
        for (size_t i = 0; i < kBytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            scene[i] = uint8_t(seed >> 24);
            previous[i] = uint8_t((i * 7) >> 4);
        }
        // A diagonal sweep with a little grain, like a typical rule picture.
        for (size_t i = 0; i < kPixels; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const size_t x = i % 800, y = i / 800;
            rule[i] = uint8_t(std::min<size_t>((x + y) * 255 / 1398 + (seed >> 29), 255));
        }
    }
};

Frames& frames() {
    static Frames f;
    return f;
}

using u16x8 = uint16_t __attribute__((vector_size(16)));

void referenceFrame(uint8_t* front, const uint8_t* scene, const uint8_t* previous) {
    for (size_t i = 0; i + sizeof(u16x8) <= kBytes; i += sizeof(u16x8)) {
        u16x8 s, p;
        std::memcpy(&s, scene + i, sizeof s);
        std::memcpy(&p, previous + i, sizeof p);
        s |= p;
        std::memcpy(front + i, &s, sizeof s);
    }
}

using Clock = std::chrono::steady_clock;

double nsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Every iteration times one frame of the body and, when comparing, one of the reference
// (and for the wipes one cross-fade frame) right after it; the counters take the fastest
// frame of each, which a shared machine's load disturbs least. The reported time is the
// body's alone (a mean). The level passed to the body runs through first..first + count - 1
// in a scattered order: 0..255 for the cross-fade; for the wipes 4..1019, the levels at
// which both touch every pixel (the hard wipe has nothing to do below 4 and copies the
// scene from 1020 on).
enum class Compare { None, Reference, ReferenceAndCrossFade };

template <typename Body>
void run(benchmark::State& state, Body body, Compare compare = Compare::Reference,
         int32_t first = 0, int32_t count = 256) {
    if (!selectBlitKernels(state.range(0) ? BlitKernels::Avx2 : BlitKernels::Portable)) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    Frames& f = frames();
    int64_t n = 0;
    double bodyNs = 1e18, referenceNs = 1e18, crossFadeNs = 1e18;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        body(f, first + int32_t(n++ * 97 % count));
        benchmark::ClobberMemory();
        const double ns = nsSince(start);
        bodyNs = std::min(bodyNs, ns);
        state.SetIterationTime(ns * 1e-9);
        if (compare != Compare::None) {
            start = Clock::now();
            referenceFrame(f.front.data(), f.scene.data(), f.previous.data());
            benchmark::ClobberMemory();
            referenceNs = std::min(referenceNs, nsSince(start));
        }
        if (compare == Compare::ReferenceAndCrossFade) {
            start = Clock::now();
            crossFadePlain(f.front.data(), f.scene.data(), f.previous.data(), kBytes,
                           int32_t(n & 255));
            benchmark::ClobberMemory();
            crossFadeNs = std::min(crossFadeNs, nsSince(start));
        }
    }
    state.counters["ns_per_frame"] = bodyNs;
    if (compare != Compare::None) state.counters["vs_reference"] = bodyNs / referenceNs;
    if (compare == Compare::ReferenceAndCrossFade)
        state.counters["vs_cross_fade"] = bodyNs / crossFadeNs;
    state.SetBytesProcessed(n * int64_t((compare != Compare::None ? 3 : 2) * kBytes));
}

void BM_Reference(benchmark::State& state) {
    run(state, [](Frames& f, int32_t) {
        referenceFrame(f.front.data(), f.scene.data(), f.previous.data());
    });
}
BENCHMARK(BM_Reference)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

void BM_CrossFadePlain(benchmark::State& state) {
    run(state, [](Frames& f, int32_t level) {
        crossFadePlain(f.front.data(), f.scene.data(), f.previous.data(), kBytes, level);
    });
}
BENCHMARK(BM_CrossFadePlain)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

void BM_CrossFadeMmx(benchmark::State& state) {
    run(state, [](Frames& f, int32_t level) {
        crossFadeMmx(f.front.data(), f.scene.data(), f.previous.data(), kBytes, level);
    });
}
BENCHMARK(BM_CrossFadeMmx)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

void BM_Dim(benchmark::State& state) {
    // One frame read, one written: not comparable with the reference.
    run(
        state, [](Frames& f, int32_t) { dim(f.front.data(), f.scene.data(), kBytes, 127); },
        Compare::None);
}
BENCHMARK(BM_Dim)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

void BM_SoftWipe(benchmark::State& state) {
    run(
        state,
        [](Frames& f, int32_t level) {
            softWipeFrame(f.front.data(), f.scene.data(), f.previous.data(), f.rule.data(), kPixels,
                          level);
        },
        Compare::ReferenceAndCrossFade, 4, 1016);
}
BENCHMARK(BM_SoftWipe)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

void BM_HardWipe(benchmark::State& state) {
    run(
        state,
        [](Frames& f, int32_t level) {
            hardWipeFrame(f.front.data(), f.scene.data(), f.rule.data(), kPixels, level);
        },
        Compare::ReferenceAndCrossFade, 4, 1016);
}
BENCHMARK(BM_HardWipe)->UseManualTime()->Arg(0)->Arg(1)->ArgName("avx2");

} // namespace
} // namespace velmira
