// The byte loops of the hard and the soft wipe. Like the cross-fade they treat the screen
// as one flat run of bytes, but the rule picture has one byte per pixel: each step loads
// one register of rule bytes, works out what they mean at this level (a weight, or whether
// the pixel turns) and spreads each result over its pixel's three bytes, which gives three
// registers laid out like the frame. The rule picture is so read at a third of the frame's
// bytes and nothing is staged in memory.
//
// The soft wipe's weight a = rule - shift only matters clamped to 0..255: mix(s, p, 0) = s
// and mix(s, p, 255) = p are the two pictures as they are, so "a < 1: scene, a > 255:
// previous, otherwise mix" is mix(s, p, clamp(a, 0, 255)) for every a. The mix runs in
// 16-bit lanes, the even bytes in the low halves and the odd ones in the high halves as
// in the cross-fade. With U = 255 s + (p - s) a + 128, which lies in 128..65153 and so
// comes out exact from 16-bit arithmetic that wraps on the way,
// mix(s, p, a) = (U + ((U + s) >> 8)) >> 8 (the sum below 2^16 again): the rounding of
// pixel.h's mix with the flooring of a negative difference folded into the + s.
#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMIRA_X86_64_KERNELS 1
#endif

#include "graphics/blitter.h"
#include "graphics/pixel.h"
#include "graphics/transitions.h"

namespace velmira {

namespace {

#define VELMIRA_INLINE inline __attribute__((always_inline))

// Results leave the helpers through references: a 32-byte vector returned by value from a
// function without the AVX2 attribute would change the calling convention.
template <typename V> VELMIRA_INLINE void load(V& v, const uint8_t* p) {
    std::memcpy(&v, p, sizeof v);
}
template <typename V> VELMIRA_INLINE void store(uint8_t* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// A step is one register of rule bytes (16 in the baseline set, 32 with AVX2), that is as
// many pixels and three registers of frame bytes.
using u8x16 = uint8_t __attribute__((vector_size(16)));
using u8x32 = uint8_t __attribute__((vector_size(32)));
using u16x8 = uint16_t __attribute__((vector_size(16)));
using u16x16 = uint16_t __attribute__((vector_size(32)));
template <size_t N> struct Lanes;
template <> struct Lanes<16> {
    using Bytes = u8x16;
    using Words = u16x8;
};
template <> struct Lanes<32> {
    using Bytes = u8x32;
    using Words = u16x16;
};

// The rule bytes of one step spread over the three frame registers as 16-bit words: in
// register k the even frame bytes' values (low halves) and the odd ones' (high halves), each
// zero-extended.
template <size_t N> struct Spread {
    using W = typename Lanes<N>::Words;
    W even[3], odd[3];
};

// Register k of the three: frame byte j of it belongs to pixel (k N + j) / 3. A shuffle
// with constant indices is one or two instructions wherever the vector unit shuffles bytes
// (SSSE3 and AVX2, NEON).
template <size_t K, typename V, size_t... J>
VELMIRA_INLINE void spreadPart(V& out, const V& rule, std::index_sequence<J...>) {
    out = __builtin_shufflevector(rule, rule, ((K * sizeof(V) + J) / 3)...);
}

template <size_t N>
VELMIRA_INLINE void spread(Spread<N>& out, const typename Lanes<N>::Bytes& rule) {
    using B = typename Lanes<N>::Bytes;
    using W = typename Lanes<N>::Words;
    B bytes[3];
    spreadPart<0>(bytes[0], rule, std::make_index_sequence<N>());
    spreadPart<1>(bytes[1], rule, std::make_index_sequence<N>());
    spreadPart<2>(bytes[2], rule, std::make_index_sequence<N>());
    for (size_t k = 0; k < 3; ++k) {
        const W w = __builtin_bit_cast(W, bytes[k]);
        out.even[k] = w & 0xFF;
        out.odd[k] = w >> 8;
    }
}

#ifdef VELMIRA_X86_64_KERNELS
// The baseline x86-64 set has SSE2 only, which moves bytes by interleaving alone: a general
// byte shuffle would be taken apart byte by byte. Zero-extended to words, though, the rule
// values reach their places with a dword shuffle that puts the pixels each half of the
// register needs into it, then one word shuffle per half - each shuffle below is one or
// two instructions:
//   register 0, even bytes: pixels 0 0 1 2 | 2 3 4 4      odd: 0 1 1 2 | 3 3 4 5
//   register 1:                    5 6 6 7 | 8 8 9 10          5 6 7 7 | 8 9 9 10
//   register 2:               10 11 12 12 | 13 14 14 15      11 11 12 13 | 13 14 15 15
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u64x2 = uint64_t __attribute__((vector_size(16)));

template <> VELMIRA_INLINE void spread<16>(Spread<16>& out, const u8x16& rule) {
    const auto low = __builtin_bit_cast( // pixels 0..7
        u32x4, __builtin_convertvector(__builtin_shufflevector(rule, rule, 0, 1, 2, 3, 4, 5, 6, 7),
                                       u16x8));
    const auto high = __builtin_bit_cast( // pixels 8..15
        u32x4, __builtin_convertvector(
                   __builtin_shufflevector(rule, rule, 8, 9, 10, 11, 12, 13, 14, 15), u16x8));
    // 0 1 2 3 | 2 3 4 5, 4 5 6 7 | 8 9 10 11 and 10 11 12 13 | 12 13 14 15
    const auto t0 = __builtin_bit_cast(u16x8, __builtin_shufflevector(low, low, 0, 1, 1, 2));
    const auto t1 =
        __builtin_bit_cast(u16x8, __builtin_shufflevector(__builtin_bit_cast(u64x2, low),
                                                          __builtin_bit_cast(u64x2, high), 1, 2));
    const auto t2 = __builtin_bit_cast(u16x8, __builtin_shufflevector(high, high, 1, 2, 2, 3));
    out.even[0] = __builtin_shufflevector(t0, t0, 0, 0, 1, 2, 4, 5, 6, 6);
    out.odd[0] = __builtin_shufflevector(t0, t0, 0, 1, 1, 2, 5, 5, 6, 7);
    out.even[1] = __builtin_shufflevector(t1, t1, 1, 2, 2, 3, 4, 4, 5, 6);
    out.odd[1] = __builtin_shufflevector(t1, t1, 1, 2, 3, 3, 4, 5, 5, 6);
    out.even[2] = __builtin_shufflevector(t2, t2, 0, 1, 2, 2, 5, 6, 6, 7);
    out.odd[2] = __builtin_shufflevector(t2, t2, 1, 1, 2, 3, 5, 6, 7, 7);
}
#endif

// The soft mix of one register of frame bytes by the weights of its even and odd bytes.
template <typename W>
VELMIRA_INLINE void softMix(W& out, const W& s, const W& p, const W& aEven, const W& aOdd) {
    const W sLow = s & 0xFF, sHigh = s >> 8;
    const W uLow = (sLow << 8) - sLow + ((p & 0xFF) - sLow) * aEven + 128;
    const W uHigh = (sHigh << 8) - sHigh + ((p >> 8) - sHigh) * aOdd + 128;
    out = ((uLow + ((uLow + sLow) >> 8)) >> 8) | ((uHigh + ((uHigh + sHigh) >> 8)) & 0xFF00);
}

// Weights a = clamp(rule - shift, 0, 255) as clamp(rule, lo, hi) + add in bytes: a shift
// of 0..255 lifts the floor (rule bytes below it give 0), a negative one lowers the ceiling.
struct WeightRange {
    uint8_t lo, hi, add;
    explicit WeightRange(int32_t shift)
        : lo(static_cast<uint8_t>(std::max(shift, 0))),
          hi(static_cast<uint8_t>(255 + std::min(shift, 0))), add(static_cast<uint8_t>(-shift)) {}
};

// shift -255..255 (beyond, the weights are those of the ends).
template <size_t N>
VELMIRA_INLINE void softRun(uint8_t* front, const uint8_t* scene, const uint8_t* previous,
                            const uint8_t* rule, size_t pixels, int32_t shift) {
    using B = typename Lanes<N>::Bytes;
    using W = typename Lanes<N>::Words;
    const WeightRange range(shift);
    const B lo = B{} + range.lo, hi = B{} + range.hi, add = B{} + range.add;
    size_t i = 0;
    for (; i + N <= pixels; i += N) {
        B r;
        load(r, rule + i);
        r = r < lo ? lo : r;
        r = r > hi ? hi : r;
        Spread<N> a;
        spread<N>(a, r + add);
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = 3 * i + k * N;
            W s, p, f; // loaded before the store: front may be one of the inputs
            load(s, scene + at);
            load(p, previous + at);
            softMix(f, s, p, a.even[k], a.odd[k]);
            store(front + at, f);
        }
    }
    for (; i < pixels; ++i) {
        const int32_t a = std::clamp(rule[i] - shift, 0, 255);
        for (size_t c = 3 * i; c < 3 * i + 3; ++c)
            front[c] = static_cast<uint8_t>(mix(scene[c], previous[c], a));
    }
}

// edge 1..255: the pixels whose rule byte is below it take the scene's bytes.
template <size_t N>
VELMIRA_INLINE void hardRun(uint8_t* front, const uint8_t* scene, const uint8_t* rule,
                            size_t pixels, uint8_t edge) {
    using B = typename Lanes<N>::Bytes;
    using W = typename Lanes<N>::Words;
    const B edges = B{} + edge;
    size_t i = 0;
    for (; i + N <= pixels; i += N) {
        B r;
        load(r, rule + i);
        Spread<N> turn; // 0xFF in the bytes of the pixels that turn, 0 elsewhere
        spread<N>(turn, __builtin_bit_cast(B, r < edges));
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = 3 * i + k * N;
            const W t = turn.even[k] | (turn.odd[k] << 8);
            W f, s;
            load(f, front + at);
            load(s, scene + at);
            store(front + at, W((f & ~t) | (s & t)));
        }
    }
    for (; i < pixels; ++i)
        if (rule[i] < edge) std::memmove(front + 3 * i, scene + 3 * i, 3);
}

using SoftFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t, int32_t);
using HardFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t, uint8_t);

struct WipeKernels {
    SoftFn soft;
    HardFn hard;
};

// One set of both loops, compiled with the given target attribute.
#define VELMIRA_WIPE_KERNELS(set, attribute, N)                                                    \
    namespace set {                                                                                \
    attribute void soft(uint8_t* f, const uint8_t* s, const uint8_t* p, const uint8_t* r,          \
                        size_t n, int32_t shift) {                                                 \
        softRun<N>(f, s, p, r, n, shift);                                                          \
    }                                                                                              \
    attribute void hard(uint8_t* f, const uint8_t* s, const uint8_t* r, size_t n, uint8_t edge) {  \
        hardRun<N>(f, s, r, n, edge);                                                              \
    }                                                                                              \
    constexpr WipeKernels kKernels{soft, hard};                                                    \
    }

VELMIRA_WIPE_KERNELS(portable, , 16)
#ifdef VELMIRA_X86_64_KERNELS
VELMIRA_WIPE_KERNELS(avx2, __attribute__((target("avx2"))), 32)
#endif

// The set follows the blitter's choice, like the cross-fade's.
const WipeKernels& kernels() {
#ifdef VELMIRA_X86_64_KERNELS
    if (activeBlitKernels() == BlitKernels::Avx2) return avx2::kKernels;
#endif
    return portable::kKernels;
}

} // namespace

void hardWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* rule, size_t pixels,
                   int32_t level) {
    const int32_t edge = std::clamp(level, 0, 1024) >> 2;
    if (edge == 0) return; // no rule byte is below 0
    if (edge > 255) {      // every rule byte is below 256
        std::memmove(front, scene, pixels * 3);
        return;
    }
    kernels().hard(front, scene, rule, pixels, static_cast<uint8_t>(edge));
}

void softWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* previous,
                   const uint8_t* rule, size_t pixels, int32_t level) {
    const int32_t shift = std::clamp((std::clamp(level, 0, 1024) - 512) >> 1, -255, 255);
    kernels().soft(front, scene, previous, rule, pixels, shift);
}

} // namespace velmira
