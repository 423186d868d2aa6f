// The byte keystream that scrambles archive names and data and every file of the save
// folder. The same operation scrambles and descrambles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmira {

class Keystream {
  public:
    Keystream() { seed(0); }
    explicit Keystream(uint32_t value) { seed(value); }

    // Byte k of the stream comes from word k = value * 69069^(k+1) mod 2^32.
    void seed(uint32_t value);
    // XORs count bytes in place with the next count keystream bytes.
    void apply(uint8_t* bytes, size_t count);
    uint8_t next();

    static constexpr uint32_t kArchiveSeed = 0x4C1D;    // archive index; data uses + key byte
    static constexpr uint32_t kSaveFolderSeed = 0x3E5B; // files of the save folder

  private:
    uint32_t word_ = 0; // the word of the next byte
};

// apply computes many words at once, in a loop compiled for the baseline instruction set
// and, on x86-64, for AVX2, which is used when the processor has it; both give the same
// bytes. Choosing is for tests and benchmarks: selectKeystreamKernels returns false (and
// changes nothing) when the processor or the build lacks the set.
enum class KeystreamKernels { Portable, Avx2 };
bool selectKeystreamKernels(KeystreamKernels set);
KeystreamKernels activeKeystreamKernels();

} // namespace velmira
