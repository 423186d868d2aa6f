#include "resource/keystream.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace velmira {
namespace {

// The stream as the archive format defines it, one byte at a time: 624 words, each the one
// before times 69069, used in order and seeded again from the last one when used up.
class StraightKeystream {
  public:
    explicit StraightKeystream(uint32_t value) { seed(value); }
    void seed(uint32_t value) {
        for (uint32_t& w : words_)
            w = value *= 69069u;
        index_ = 0;
    }
    uint8_t next() {
        if (index_ >= words_.size()) seed(words_.back());
        uint32_t y = words_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x5A3C96E1u;
        y ^= (y << 15) & 0x2B7D4E19u;
        y ^= y >> 18;
        return static_cast<uint8_t>(y);
    }

  private:
    std::array<uint32_t, 624> words_;
    size_t index_ = 0;
};

std::vector<uint8_t> straightStream(uint32_t seed, size_t count) {
    StraightKeystream stream(seed);
    std::vector<uint8_t> out(count);
    for (uint8_t& b : out)
        b = stream.next();
    return out;
}

std::vector<uint32_t> seeds() {
    std::vector<uint32_t> out = {0, 1, 0x3E5B, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (uint32_t key = 0; key < 256; ++key)
        out.push_back(Keystream::kArchiveSeed + key);
    uint32_t r = 2463534242u;
    for (int k = 0; k < 40; ++k) {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        out.push_back(r);
    }
    return out;
}

// apply's loop comes in sets (portable, and AVX2 where the processor has it); the tests of
// apply run each set the machine can run.
template <typename Test> void forEachKernelSet(Test test) {
    const KeystreamKernels active = activeKeystreamKernels();
    for (const KeystreamKernels set : {KeystreamKernels::Portable, KeystreamKernels::Avx2}) {
        if (!selectKeystreamKernels(set)) continue;
        SCOPED_TRACE(set == KeystreamKernels::Avx2 ? "avx2" : "portable");
        test();
    }
    selectKeystreamKernels(active);
}

TEST(Keystream, NextAndApplyGiveTheStraightStreamAcrossRefills) {
    // Reads of these lengths, one after another, start and end inside the blocks of every
    // vector width and cross the refills at 624, 1248, ... words at many offsets.
    const std::vector<size_t> reads = {1,  2,  7,   15,  16,  17,  31, 32,  33,   63,
                                       64, 65, 100, 623, 624, 625, 3,  999, 1248, 4096};
    size_t total = 0;
    for (const size_t n : reads)
        total += n;
    forEachKernelSet([&] {
        for (const uint32_t seed : seeds()) {
            SCOPED_TRACE(seed);
            const std::vector<uint8_t> expected = straightStream(seed, total + 1);

            Keystream single(seed);
            for (size_t k = 0; k < 624 * 2 + 9; ++k)
                ASSERT_EQ(single.next(), expected[k]) << "byte " << k;

            // One byte of offset in front of the data: no read starts aligned.
            std::vector<uint8_t> data(total + 2);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<uint8_t>(i * 7 + 3);
            const std::vector<uint8_t> original = data;
            Keystream stream(seed);
            size_t at = 1;
            for (const size_t n : reads) {
                stream.apply(data.data() + at, n);
                at += n;
            }
            EXPECT_EQ(stream.next(), expected[total]);
            size_t wrong = 0;
            for (size_t i = 0; i < total; ++i)
                wrong += data[i + 1] != (original[i + 1] ^ expected[i]);
            ASSERT_EQ(wrong, 0u);
            EXPECT_EQ(data.front(), original.front());
            EXPECT_EQ(data.back(), original.back());
        }
    });
}

TEST(Keystream, ApplyScramblesAndDescramblesAndReseedRestarts) {
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> original = data;
    const std::vector<uint8_t> stream = straightStream(0x3E5B, data.size());
    forEachKernelSet([&] {
        Keystream ks(0x3E5B);
        ks.apply(data.data(), data.size());
        size_t wrong = 0;
        for (size_t i = 0; i < data.size(); ++i)
            wrong += data[i] != (original[i] ^ stream[i]);
        EXPECT_EQ(wrong, 0u);

        ks.seed(0x3E5B);
        ks.apply(data.data(), data.size());
        EXPECT_EQ(data, original);
    });
}

} // namespace
} // namespace velmira
