// Reads the input as a slot file (after descrambling): its header as the save/load screen
// reads it, its body's index, and a whole load into an engine that ran a small game. No
// text line of the header runs past its 255 bytes, the index never names more entries
// than the bytes can hold, and a load never builds more script contexts than the body
// names.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/engine.h"
#include "platform/headless/headless_platform.h"
#include "resource/record_container.h"
#include "resource/trace.h"
#include "save/save_slots.h"
#include "save/slot_header.h"
#include "tests/support/game_fixture.h"
#include "ui/engine_observer.h"

namespace {

using namespace velmira;

// One engine for the whole run: it played a game with two messages and a called script,
// then closed; each input is loaded into it, over what the inputs before it left.
struct LoadedEngine {
    test::TempGame game;
    platform::HeadlessPlatform platform;
    Trace trace;
    EngineObserver observer;
    std::unique_ptr<Engine> engine;

    LoadedEngine() : platform(options()) {
        test::addGame(game, ".chapter x\nfirst\n.CALL sub.txt\nlast\n.wait 1000\n",
                      test::GameSetup().size(320, 240).member(
                          "script\\sub.txt", test::bytes(test::gameText("in sub\n\n"))));
        engine = std::make_unique<Engine>(
            platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
            observer);
        engine->run();
        if (!engine->saves()) std::abort();
    }
    static platform::HeadlessOptions options() {
        platform::HeadlessOptions o;
        o.maxMs = 3000;
        o.audio = false;
        return o;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoadedEngine loaded;

    SlotHeader header;
    header.assign(data, size);
    for (SlotHeader::Line line :
         {SlotHeader::Line::Date, SlotHeader::Line::Chapter, SlotHeader::Line::Memo})
        if (header.text(line).size() > 255) std::abort();

    const size_t bodySize = size > SlotHeader::kSize ? size - SlotHeader::kSize : 0;
    std::vector<uint8_t> body;
    if (bodySize > 0) body.assign(data + SlotHeader::kSize, data + size);
    const RecordContainer index = RecordContainer::forReading(body);
    // Each entry takes at least its two 4-byte sizes.
    if (index.indexedNames() * 8 > bodySize) std::abort();

    const bool ok = loaded.engine->saves()->loadFile(std::vector<uint8_t>(data, data + size));
    if (ok != (size > 0)) std::abort();
    // A context needs a name entry of its own: 4 + 5 + 4 + 1 bytes at least, in a
    // section nested in the body.
    if (loaded.engine->scriptState().restoreRecords().size() * 14 > bodySize) std::abort();
    return 0;
}
