// Reads arbitrary bytes as the flag value files "flagdata.000" (global) and "flagdata.001"
// (record), as a game's start-up does, then lets expressions and assignments work on the
// values they hold: any 32-bit values, any file lengths. Arithmetic wraps; nothing may read
// outside the slots or overflow.
//
// Input: byte 0 and 1 the length of "flagdata.000" (little-endian, cut to what follows),
// then its bytes, then the bytes of "flagdata.001", both after descrambling (the target
// stores them scrambled, as the save folder keeps them).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resource/config.h"
#include "resource/keystream.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "script/flag_store.h"
#include "tests/fuzz/scratch_folder.h"

namespace {

// Written plainly: a fuzzer has no use for the safe replacement, which syncs the disk.
void store(const std::string& path, const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> stored(bytes, bytes + size);
    velmira::Keystream(velmira::Keystream::kSaveFolderSeed).apply(stored.data(), stored.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(stored.data()),
               static_cast<std::streamsize>(stored.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    if (size < 2) return 0;
    static const std::string folder = fuzz::scratchFolder("velmira-fuzz-flags");
    static const SaveFolder saves(folder);
    static Trace trace;
    static const ConfigStore config = [] {
        ConfigStore c;
        c.parse("[Define.Flag]\r\nG000=a\r\nG001=b\r\nG999=c\r\nF000=d\r\nF999=e\r\n"
                "L000=f\r\nL001=a\r\n");
        return c;
    }();
    const size_t global = std::min<size_t>(data[0] | size_t{data[1]} << 8, size - 2);
    store(folder + kGlobalFlagFile, data + 2, global);
    store(folder + kRecordFlagFile, data + 2 + global, size - 2 - global);

    // One store, loaded afresh for each input as a game's start-up loads it.
    static FlagStore flags(trace, saves);
    flags.load(config);
    // Values as the files left them, through every operator, and back into the slots.
    for (const char* expression :
         {"a*b", "a/b", "b/c", "a-b+c*d-e", "!(a-b)&d", "a<b>c", "(a*b)/(c-d)", "0-a/e", "f"}) {
        const int32_t value = flags.evaluate(expression);
        flags.assign("f", value);
        flags.assign("b", value);
    }
    flags.markRecord("e");
    if (flags.lookup("e") != 1) std::abort();
    if (flags.value(FlagKind::Local, 1000) != 0 || flags.value(FlagKind::Global, -1) != 0)
        std::abort();
    return 0;
}
