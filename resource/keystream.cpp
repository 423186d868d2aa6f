#include "resource/keystream.h"

#include <atomic>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMIRA_HAVE_AVX2_KEYSTREAM 1
#endif

namespace velmira {

namespace {

constexpr uint32_t kMultiplier = 69069u;

// 69069^n mod 2^32.
constexpr uint32_t power(uint64_t n) {
    uint32_t result = 1, base = kMultiplier;
    for (; n != 0; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return result;
}

#define VELMIRA_INLINE inline __attribute__((always_inline))

// Turns a word into its keystream byte, the low 8 bits of the result. (In place: a 32-byte
// vector returned by value from a function without the AVX2 attribute would change the
// calling convention.)
template <typename T> VELMIRA_INLINE void temper(T& y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x5A3C96E1u;
    y ^= (y << 15) & 0x2B7D4E19u;
    y ^= y >> 18;
}

// A step is one register: 16 bytes in the baseline set, 32 with AVX2.
using u32x4 = uint32_t __attribute__((vector_size(16)));
using u32x8 = uint32_t __attribute__((vector_size(32)));

// The blocked loop: a step XORs one register of 4L bytes with the bytes of the words
// word * 69069^k, k = 0..4L-1, computed in the L lanes of four vectors at once. Lane i of
// vector j holds word 4i + j, so the low bytes of the four vectors, shifted into place and
// ORed, are the step's key bytes in memory order. Every vector moves on by 69069^(4L) a
// step. Returns the bytes done; word becomes the word of the next byte.
template <typename V>
VELMIRA_INLINE size_t applyBlocks(uint8_t* bytes, size_t count, uint32_t& word) {
    constexpr size_t kLanes = sizeof(V) / 4, kStep = sizeof(V);
    if (count < kStep) return 0;
    V w[4];
    for (size_t j = 0; j < 4; ++j)
        for (size_t i = 0; i < kLanes; ++i)
            w[j][i] = word * power(4 * i + j);
    constexpr uint32_t kAdvance = power(kStep);
    constexpr bool kLittle = std::endian::native == std::endian::little;
    size_t done = 0;
    for (; done + kStep <= count; done += kStep) {
        V y[4];
        for (size_t j = 0; j < 4; ++j) {
            y[j] = w[j];
            temper(y[j]);
            y[j] &= 0xFF;
            w[j] *= kAdvance;
        }
        const V key = kLittle ? y[0] | y[1] << 8 | y[2] << 16 | y[3] << 24
                              : y[0] << 24 | y[1] << 16 | y[2] << 8 | y[3];
        V data;
        std::memcpy(&data, bytes + done, sizeof data);
        data ^= key;
        std::memcpy(bytes + done, &data, sizeof data);
    }
    word = w[0][0];
    return done;
}

using ApplyFn = size_t (*)(uint8_t*, size_t, uint32_t&);

size_t applyPortable(uint8_t* bytes, size_t count, uint32_t& word) {
    return applyBlocks<u32x4>(bytes, count, word);
}

#ifdef VELMIRA_HAVE_AVX2_KEYSTREAM
__attribute__((target("avx2"))) size_t applyAvx2(uint8_t* bytes, size_t count, uint32_t& word) {
    return applyBlocks<u32x8>(bytes, count, word);
}

bool processorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

ApplyFn defaultLoop() {
#ifdef VELMIRA_HAVE_AVX2_KEYSTREAM
    if (processorHasAvx2()) return applyAvx2;
#endif
    return applyPortable;
}

std::atomic<ApplyFn> activeLoop{defaultLoop()};

} // namespace

bool selectKeystreamKernels(KeystreamKernels set) {
    if (set == KeystreamKernels::Portable) {
        activeLoop.store(applyPortable, std::memory_order_relaxed);
        return true;
    }
#ifdef VELMIRA_HAVE_AVX2_KEYSTREAM
    if (processorHasAvx2()) {
        activeLoop.store(applyAvx2, std::memory_order_relaxed);
        return true;
    }
#endif
    return false;
}

KeystreamKernels activeKeystreamKernels() {
    return activeLoop.load(std::memory_order_relaxed) == applyPortable ? KeystreamKernels::Portable
                                                                       : KeystreamKernels::Avx2;
}

// The stream is defined over a table of 624 words that is seeded again from its last word
// when used up; since each word is the one before times 69069, that refill simply continues
// the sequence, and the whole stream is word k = seed * 69069^(k+1). The state is therefore
// one word, and apply computes many words at once.
void Keystream::seed(uint32_t value) {
    word_ = value * kMultiplier; // wraps modulo 2^32
}

uint8_t Keystream::next() {
    uint32_t y = word_;
    word_ *= kMultiplier;
    temper(y);
    return static_cast<uint8_t>(y);
}

void Keystream::apply(uint8_t* bytes, size_t count) {
    size_t i = activeLoop.load(std::memory_order_relaxed)(bytes, count, word_);
    for (; i < count; ++i)
        bytes[i] ^= next();
}

} // namespace velmira
