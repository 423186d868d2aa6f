// Shows arbitrary slot files on the save and load screens as a player who opens them sees
// them: the whole engine runs headless over a small game whose save folder holds the input
// as the quick save and as slot 7. Its timeline opens the load screen, selects slot 7 (the
// description draws its chapter, date and memo lines and its counter, the cells the
// thumbnails), backs out, does the same on the save screen, and quits. Fonts are a small
// TrueType font of square glyphs for ASCII and kana, written here, so that every text is
// laid out and drawn without the machine's fonts.
//
// Input: the slot file's bytes (header and body) after descrambling, as fuzz_save_slot
// takes them (the target stores them scrambled, as the save folder keeps them).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "platform/fonts.h"
#include "platform/headless/headless_platform.h"
#include "resource/archive_writer.h"
#include "resource/keystream.h"
#include "resource/preferences.h"
#include "resource/trace.h"
#include "tests/fuzz/scratch_folder.h"
#include "tests/support/truetype_font.h"
#include "ui/engine_observer.h"
#include "ui/save_screen.h"

namespace {

using namespace velmira;

std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

struct Game {
    std::string dir, font;
};

Game makeGame() {
    Game game;
    game.dir = fuzz::scratchFolder("velmira-fuzz-screen");
    std::filesystem::create_directories(game.dir + "data");
    writeArchiveFile(game.dir + "data/system.dat", 1,
                     {{"config\\config.txt", bytes("system.txt\r\n")},
                      {"config\\system.txt", bytes("[System.Info]\r\nTitle=fuzz\r\n[.Setting]\r\n"
                                                   "ScreenWidth=800\r\nScreenHeight=600\r\n")},
                      {"script\\start.txt", bytes("a\r\n\r\n.wait 100000\r\n")}});
    // Square glyphs for ASCII and kana.
    test::TrueTypeFace face;
    face.glyphs.push_back({1024, {test::rectangle(100, -100, 900, 800)}});
    for (char32_t c = 0x21; c < 0x7F; ++c)
        face.characters[c] = 1;
    for (char32_t c = 0x3041; c < 0x30FF; ++c)
        face.characters[c] = 1;
    const std::vector<uint8_t> ttf = test::buildTrueType(face);
    game.font = game.dir + "square.ttf";
    std::ofstream(game.font, std::ios::binary)
        .write(reinterpret_cast<const char*>(ttf.data()), static_cast<std::streamsize>(ttf.size()));
    return game;
}

std::string clickCell(int32_t slot) {
    const Point c = SaveLoadScreen::cell(slot);
    return "click " + std::to_string(c.x + 52) + " " + std::to_string(c.y + 39) + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Game game = makeGame();
    // Soon after the first page is out: a short run draws few frames besides the screens'.
    static const std::string timeline = "100 key End\n150 " + clickCell(7) +
                                        "200 key Escape\n250 key Home\n300 " + clickCell(7) +
                                        "350 key Escape\n";
    const std::string save = game.dir + "save/";
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    // Text out at once, no screen effects: the page is there at the first frame.
    static const std::vector<uint8_t> settings = [] {
        UserPreferences p;
        p.textSpeedUnread = 4;
        p.screenEffects = false;
        const auto bytes = p.toBytes();
        std::vector<uint8_t> stored(bytes.begin(), bytes.end());
        Keystream(Keystream::kSaveFolderSeed).apply(stored.data(), stored.size());
        return stored;
    }();
    std::ofstream(save + kPreferencesFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.data()),
               static_cast<std::streamsize>(settings.size()));
    // Written plainly: a fuzzer has no use for the safe replacement, which syncs the disk.
    std::vector<uint8_t> stored(data, data + size);
    Keystream(Keystream::kSaveFolderSeed).apply(stored.data(), stored.size());
    for (const char* slot : {"savedata.000", "savedata.007"})
        std::ofstream(save + slot, std::ios::binary)
            .write(reinterpret_cast<const char*>(stored.data()),
                   static_cast<std::streamsize>(stored.size()));

    platform::HeadlessOptions options;
    std::string error;
    if (!platform::Timeline::parse(timeline, "/", options.timeline, error)) __builtin_trap();
    options.maxMs = 400;
    options.audio = false;
    options.fonts = {{{platform::kFaceGothic, game.font, ""},
                      {platform::kFacePGothic, game.font, ""},
                      {platform::kFacePMincho, game.font, ""}},
                     false};
    options.movies = false;
    platform::HeadlessPlatform platform(std::move(options));
    Trace trace;
    EngineObserver nobody;
    Engine engine(platform, {game.dir + "data/", save, game.dir}, trace, nobody);
    engine.run();
    return 0;
}
