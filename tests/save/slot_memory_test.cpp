// What loading a crafted slot file costs in memory: the most the heap held at once while
// SaveSlots::load read it, counted by this test program's own operator new (every test of
// the program allocates through it; only this one looks at the count).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "resource/byte_order.h"
#include "resource/save_folder.h"
#include "save/save_slots.h"
#include "support/engine_run.h"

namespace {

std::atomic<size_t> gHeld{0};
std::atomic<size_t> gPeak{0};
// Keeps what follows it aligned as malloc's own blocks are.
constexpr size_t kHeader = alignof(std::max_align_t);

void* countedAlloc(size_t bytes) {
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<size_t*>(block) = bytes;
    const size_t held = gHeld.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    size_t peak = gPeak.load(std::memory_order_relaxed);
    while (held > peak && !gPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
    return block + kHeader;
}

void countedFree(void* p) {
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    gHeld.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(size_t bytes) {
    if (void* p = countedAlloc(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes) {
    if (void* p = countedAlloc(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return countedAlloc(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return countedAlloc(bytes);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}

namespace velmira {
namespace {

// The heap's growth at its highest while f ran, above what was held when it started.
template <typename F> size_t peakGrowth(F&& f) {
    const size_t before = gHeld.load();
    gPeak.store(before);
    f();
    return gPeak.load() - before;
}

// One entry of a record container: name, then value.
void putEntry(std::vector<uint8_t>& out, std::string_view name, std::string_view value) {
    appendLe32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendLe32(out, static_cast<uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

TEST(SlotMemory, ASlotOfCountlessTinyEntriesCostsAtMostTwiceItsSize) {
    test::TempGame game;
    test::addGame(game, "a\n\n.wait 100000\n", test::GameSetup().title("t").size(320, 240));
    test::HeadlessEngine run(game, test::timeline("1000 close\n"), 2000);
    run.engine.run();
    SaveSlots& saves = *run.engine.saves();

    // A section of 800000 entries of their own names, 17 bytes each (about 13 MiB), between
    // the other sections, each of which holds a few.
    std::vector<uint8_t> body;
    for (const char* section : {"Data_Script", "Data_Sound", "Data_Anime", "Data_Log"}) {
        const uint32_t entries = std::string_view(section) == "Data_Log" ? 800000 : 3;
        std::vector<uint8_t> inner;
        for (uint32_t i = 0; i < entries; ++i) {
            char name[7];
            for (int k = 0; k < 7; ++k)
                name[k] = static_cast<char>('a' + (i >> (3 * k)) % 8);
            putEntry(inner, std::string_view(name, 7), "ab");
        }
        putEntry(body, section,
                 std::string_view(reinterpret_cast<const char*>(inner.data()), inner.size()));
    }
    std::vector<uint8_t> file(SlotHeader::kSize);
    file.insert(file.end(), body.begin(), body.end());
    ASSERT_TRUE(SaveFolder(game.saveFolder()).write("savedata.009", file));

    bool loaded = false;
    const size_t peak = peakGrowth([&] { loaded = static_cast<bool>(saves.load(9)); });
    EXPECT_TRUE(loaded);
    std::printf("slot %zu bytes, peak %zu bytes (%.2f x)\n", file.size(), peak,
                double(peak) / double(file.size()));
    EXPECT_LE(peak, 2 * file.size());
}

} // namespace
} // namespace velmira
