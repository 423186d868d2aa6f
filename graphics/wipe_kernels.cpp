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
#include <emmintrin.h>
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
// The baseline x86-64 set has SSE2 only, which shuffles bytes by interleaving alone (a
// general byte shuffle would be taken apart byte by byte). Zero-extended to words, the
// rule values are moved in place by word shuffles within each half of the register:
//   register 0, even bytes: pixels 0 0 1 2 | 2 3 4 4      odd: 0 1 1 2 | 3 3 4 5
//   register 1:                    5 6 6 7 | 8 8 9 10          5 6 7 7 | 8 9 9 10
//   register 2:               10 11 12 12 | 13 14 14 15      11 11 12 13 | 13 14 15 15
// after a dword shuffle has put the pixels each half needs into it.
template <> VELMIRA_INLINE void spread<16>(Spread<16>& out, const u8x16& rule) {
    const __m128i r = __builtin_bit_cast(__m128i, rule);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(r, zero);  // pixels 0..7
    const __m128i high = _mm_unpackhi_epi8(r, zero); // pixels 8..15
    const __m128i t0 = _mm_shuffle_epi32(low, 0x94); // 0 1 2 3 | 2 3 4 5
    const __m128i t1 = _mm_castpd_si128(             // 4 5 6 7 | 8 9 10 11
        _mm_shuffle_pd(_mm_castsi128_pd(low), _mm_castsi128_pd(high), 1));
    const __m128i t2 = _mm_shuffle_epi32(high, 0xE9); // 10 11 12 13 | 12 13 14 15
    const auto words = [](__m128i lowHalf, __m128i highHalf) {
        return __builtin_bit_cast(u16x8, _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(highHalf),
                                                                      _mm_castsi128_pd(lowHalf))));
    };
    // _MM_SHUFFLE lists the source words from the highest destination word down.
    out.even[0] = words(_mm_shufflelo_epi16(t0, _MM_SHUFFLE(2, 1, 0, 0)),
                        _mm_shufflehi_epi16(t0, _MM_SHUFFLE(2, 2, 1, 0)));
    out.odd[0] = words(_mm_shufflelo_epi16(t0, _MM_SHUFFLE(2, 1, 1, 0)),
                       _mm_shufflehi_epi16(t0, _MM_SHUFFLE(3, 2, 1, 1)));
    out.even[1] = words(_mm_shufflelo_epi16(t1, _MM_SHUFFLE(3, 2, 2, 1)),
                        _mm_shufflehi_epi16(t1, _MM_SHUFFLE(2, 1, 0, 0)));
    out.odd[1] = words(_mm_shufflelo_epi16(t1, _MM_SHUFFLE(3, 3, 2, 1)),
                       _mm_shufflehi_epi16(t1, _MM_SHUFFLE(2, 1, 1, 0)));
    out.even[2] = words(_mm_shufflelo_epi16(t2, _MM_SHUFFLE(2, 2, 1, 0)),
                        _mm_shufflehi_epi16(t2, _MM_SHUFFLE(3, 2, 2, 1)));
    out.odd[2] = words(_mm_shufflelo_epi16(t2, _MM_SHUFFLE(3, 2, 1, 1)),
                       _mm_shufflehi_epi16(t2, _MM_SHUFFLE(3, 3, 2, 1)));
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
