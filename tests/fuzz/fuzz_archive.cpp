// Mounts the input as an archive and reads every member it names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resource/archive.h"

namespace {

// Makes one scratch folder per process, on the first call, and returns its path with a trailing
// slash; every input is written into it as "input.dat".
const std::string& dataFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_archive-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        // The exit handler must be a lambda without captures, so the path it removes is kept in a
        // static it can name.
        static std::string made_ = made;
        std::atexit([] {
            ::unlink((made_ + "/input.dat").c_str());
            ::rmdir(made_.c_str());
        });
        return made_ + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = dataFolder();
    const std::string path = folder + "input.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    velmira::Trace trace;
    trace.setSink([](std::string_view) {});
    velmira::ArchiveIndex index(folder, trace);
    index.mountAll();
    std::vector<uint8_t> bytes;
    for (const auto& [name, entry] : index.entries()) {
        // Such names open host paths directly; leave the host's files alone.
        if (name.find(':') != std::string::npos || name.front() == '/') continue;
        velmira::ArchiveReader reader(index);
        // Each member is read twice: once whole, then reopened and read in 7-byte pieces until
        // read fails.
        if (!reader.open("", name)) continue;
        reader.readAll(bytes, UINT32_MAX);
        if (reader.open("", name)) {
            uint8_t piece[7];
            while (reader.read(piece, sizeof piece)) {
            }
        }
    }
    // Reads the same file's directory straight from its path, apart from the mounted index.
    velmira::ArchiveDirectory directory;
    velmira::readArchiveDirectory(path, directory);
    return 0;
}
