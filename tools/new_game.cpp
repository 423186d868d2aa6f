// velmira-tool new: a game that plays at once, for an author to start from. Its texts are
// written as an author writes them - UTF-8 with LF line ends - which velmira --dev reads
// and velmira-tool pack converts; its pictures are drawn by the sample's art code and its
// sounds are the sample's sound generator's own files (tools/sample_sound/new_game_sounds.h).
//
// The game is made in a hidden folder beside DIR and renamed to DIR only when it is
// complete, so a failed run leaves no half game behind; the hidden folder a run killed on
// the way left is removed by the next run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/calendar.h"
#include "platform/files.h"
#include "resource/source_text.h"
#include "tools/commands.h"
#include "tools/sample_art/sample_pictures.h"
#include "tools/sample_sound/new_game_sounds.h"

namespace velmira::tool {
namespace {

namespace fs = std::filesystem;

// The title used when no --title is given; like a given title it goes into system.txt and into the
// README heading.
constexpr char kDefaultTitle[] = "新しいゲーム";
// The maker's name until the author writes theirs (README.txt says where).
constexpr char kDefaultVendor[] = "作者名";
// The engine's own screens are laid out for this frame: at any other size the message box
// lies outside it.
constexpr char kScreenSize[] = "800x600";

// The pictures of the new game: every picture the engine's screens load (the sys_ set),
// and those its two scripts show.
bool isNewGamePicture(std::string_view name) {
    // Every non-sys_ picture that the scripts, keeper.img or lamp_room.txt name: the two
    // backgrounds, the body and its two faces, and the map choice's icons and captions. A picture
    // left out here is never drawn, so lint would find the name without its file.
    static constexpr std::string_view kShown[] = {
        "bg_slope.png",  "bg_top.png",   "keeper_body.png", "keeper_face1.png", "keeper_face2.png",
        "icon_lamp.png", "icon_sea.png", "cap_lamp.png",    "cap_sea.png",
    };
    // The sys_ prefix takes in every engine screen picture without listing them. The other names
    // must match exactly, case included.
    return name.starts_with("sys_") ||
           std::find(std::begin(kShown), std::end(kShown), name) != std::end(kShown);
}

// The game's texts. A value of the configuration is one word: the title's blanks become
// full-width spaces (see blanksToFullWidth).
std::string systemText(const std::string& title, const std::string& vendor, const std::string& date,
                       const std::string& productId) {
    // Title, vendor and productId go in as given, so the caller must already have passed them
    // through blanksToFullWidth and valueProblem. The screen size is written as 800 and 600 to
    // agree with kScreenSize.
    return "; system.txt: the game's title and screen. A value is one word: write a blank\n"
           "; inside it as a full-width space. Vendor (you, or your circle), Version and Date\n"
           "; show on the version page of the settings dialog.\n"
           "[System.Info]\n"
           "Title=" +
           title +
           "\n"
           "Vendor=" +
           vendor +
           "\n"
           "Version=0.1\n"
           "Date=" +
           date +
           "\n"
           "\n"
           "; The engine's screens (message box, choices, history, save and load) are laid\n"
           "; out for 800 x 600. ProductID tells this game from others (its saves and window).\n"
           "[System.Setting]\n"
           "ScreenWidth=800\n"
           "ScreenHeight=600\n"
           "ProductID=" +
           productId + "\n";
}

// Lists the three configuration files in the order they are read, one name a line.
constexpr char kConfigList[] = "system.txt\n"
                               "flags.txt\n"
                               "speakers.txt\n";

// L000's name here is the variable that start.txt sets in its first branch and tower.txt tests
// with .IF. Renaming it means changing both scripts.
constexpr char kFlags[] =
    "; flags.txt: the names of the game's variables. L000 to L999 belong to one playthrough\n"
    "; (a saved game keeps them), G000 to G999 outlive it.\n"
    "[Define.Flag]\n"
    "L000=話を聞いた\n";

// Must name every speaker that appears before a ':' in start.txt and tower.txt; here those are two
// names, with colour groups 4 and 6.
constexpr char kSpeakers[] =
    "; speakers.txt: everyone who speaks (\"name:words\" in a script) and the colour group\n"
    "; of their words, 1 to 9.\n"
    "[Define.Speaker]\n"
    "老人=4\n"
    "私=6\n";

constexpr char kKeeper[] =
    "; keeper.img: the old keeper, a body with a face drawn over it. Frame 2 smiles\n"
    "; (.img 1 keeper.img#2).\n"
    "Type=actor\n"
    "Name=老人\n"
    "Base=keeper_body.png\n"
    "PosX=130\n"
    "PosY=470\n"
    "FaceX=85\n"
    "FaceY=92\n"
    "Face=keeper_face1.png\n"
    "#2\n"
    "Face=keeper_face2.png\n";

// The icon and place names must match the lines under ".SELECT lamp_room.txt" in tower.txt. Each
// picture named here is in kShown.
constexpr char kLampRoom[] =
    "; lamp_room.txt: the map of the choice in tower.txt, over img/bg_top.png.\n"
    "; ICON:name frames picture (88 x 88 frames stacked: normal, mouse over, pressed, greyed)\n"
    "ICON:灯り 4 icon_lamp.png\n"
    "ICON:海 4 icon_sea.png\n"
    "; PLACE:name x y, then the picture shown while the mouse is over the icon and its x y\n"
    "PLACE:レンズ 360 150 cap_lamp.png 294 244\n"
    "PLACE:窓 619 300 cap_sea.png 553 394\n";

// Every file this script names (bg_slope.png, dusk.ogg, bell.ogg, keeper.img, and ro_001.ogg under
// the voice folder set by .voice) is one that writeGame writes. The doubled backslash in C++
// leaves a single one in the file.
constexpr char kStart[] =
    "; start.txt: the game starts here. A line that starts with \";\" is a comment, with \".\"\n"
    "; a command, with \"?\" an assignment; any other line is text, and an empty line shows\n"
    "; the text above it as one page.\n"
    ".reset\n"
    ".mode adv\n"
    ".voice \\keeper\n"
    ".chapter 序章\n"
    "; The background on layer 0, the music, and a fade in from black.\n"
    ".img\n"
    ".img 0 bg_slope.png\n"
    ".bgm dusk.ogg\n"
    ".fadein 800\n"
    "夕暮れの坂道を、私はひとりで登っていた。\n"
    ".se bell.ogg\n"
    "遠くで、鐘が一つ鳴った。\n"
    ";\n"
    "; A character (anime/keeper.img) on layer 1, and a voice for the next message.\n"
    ".img 1 keeper.img center\n"
    ".fade 400\n"
    ".wait 600\n"
    ".voice ro_001.ogg\n"
    "老人:おや、こんな時刻に客人とは珍しい。\n"
    "\n"
    "私:こんばんは。この灯台の方ですか？\n"
    "\n"
    "; A text choice: a choice a line, then a .CASE branch for each.\n"
    "老人:さて、どうするかね。\n"
    ".SELECT\n"
    "灯台の話を聞く\n"
    "黙って海を見る\n"
    ".CASE 1\n"
    "?話を聞いた = 1\n"
    ".img 1 keeper.img#2 center\n"
    "老人:この灯台は、百年前に建てられたのだ。\n"
    ".CASE 2\n"
    "私:……。\n"
    ".ENDSEL\n"
    ";\n"
    "; The second script; the game comes back here when it ends.\n"
    ".CALL tower.txt\n"
    "; When start.txt ends, the game begins again from its first line.\n"
    ".EXIT\n";

// ".img 1" with no picture comes before the new background on layer 0, so the keeper is not left
// showing on it. The closing lines depend on the flag that start.txt may have set.
constexpr char kTower[] =
    "; tower.txt: the second script, called by start.txt.\n"
    ".chapter 灯室\n"
    ".img 1\n"
    ".img 0 bg_top.png\n"
    ".fadein 1000\n"
    "塔の最上階に着いた。/大きなレンズが、夕日を受けて光っている。\n"
    "\n"
    "; A map choice: the icons of map/lamp_room.txt over the picture, a line each: the icon\n"
    "; and its place. The branches follow as for a text choice.\n"
    ".SELECT lamp_room.txt\n"
    "灯り レンズ\n"
    "海 窓\n"
    ".CASE 1\n"
    ".se bell.ogg\n"
    "レンズの奥で、小さな火が大きな光になった。\n"
    ".CASE 2\n"
    "窓の外に、夜の海が広がっていた。\n"
    ".ENDSEL\n"
    ".IF 話を聞いた\n"
    "{\n"
    "老人:百年の灯りを、今夜も守れたな。\n"
    "}\n"
    ".ELSE\n"
    "{\n"
    "老人:また来なさい。\n"
    "}\n"
    "\n"
    "おしまい。\n"
    ".\n";

// Title and vendor are pasted in unchanged. The file list below is plain text, so it must be kept
// in step with writeGame by hand.
std::string readme(const std::string& title, const std::string& vendor) {
    return "# " + title +
           "\n"
           "\n"
           "Made by `velmira-tool new`. Play it while you write it, check it, and pack it:\n"
           "\n"
           "    velmira --dev .              # plays the loose files below data/\n"
           "    velmira-tool lint .          # every script, picture and sound it names\n"
           "    velmira-tool explore .       # every route of choices, played headless\n"
           "\n"
           "A player's game is its archives: pack --game packs everything below data/ into the\n"
           "data/system.dat of a new folder, which `velmira FOLDER` plays:\n"
           "\n"
           "    velmira-tool pack --game . ../packed\n"
           "\n"
           "Texts are UTF-8 with LF line ends, as editors write them: `velmira --dev` reads\n"
           "them so and `velmira-tool pack` stores them as the engine reads them (Shift-JIS\n"
           "with CR LF). Keep `config/` in the archive `data/system.dat`. File names are lower\n"
           "case. The author's guide and reference are in the engine's docs/authoring/.\n"
           "\n"
           "The settings dialog's version page shows the maker (Vendor=, now \"" +
           vendor +
           "\"), the\n"
           "Version and the Date of data/config/system.txt: write yours there.\n"
           "\n"
           "## Files\n"
           "\n"
           "    data/config/config.txt      the configuration files, read in this order\n"
           "    data/config/system.txt      the title, the screen size (800 x 600), the game's ID\n"
           "    data/config/flags.txt       the names of the variables (話を聞いた)\n"
           "    data/config/speakers.txt    the speakers and their text colours\n"
           "    data/script/start.txt       the game starts here: scene, music, effect, a\n"
           "                                character with a voice, a text choice\n"
           "    data/script/tower.txt       the second script, called by start.txt: a map choice\n"
           "    data/map/lamp_room.txt      the map choice's icons and places\n"
           "    data/anime/keeper.img       the character: a body, a face, a smiling frame\n"
           "    data/img/bg_slope.png       the first background (800 x 600)\n"
           "    data/img/bg_top.png         the second background, under the map choice\n"
           "    data/img/keeper_body.png    the character's body, and his faces\n"
           "    data/img/keeper_face1.png, keeper_face2.png\n"
           "    data/img/icon_lamp.png, icon_sea.png   the map choice's icons (4 frames)\n"
           "    data/img/cap_lamp.png, cap_sea.png     their captions, shown under the mouse\n"
           "    data/img/sys_*.png          the engine's screens: the message box and its clock,\n"
           "                                the wait mark, the settings button, the choice\n"
           "                                button, the history, the save and load screens, the\n"
           "                                click challenge\n"
           "    data/bgm/dusk.ogg           the music (it loops between its start and end marks)\n"
           "    data/se/bell.ogg            a sound effect\n"
           "    data/voice/keeper/ro_001.ogg  the character's voice line\n"
           "    data/bgm/sample.ogg, env/, se/, voice/sample.ogg  the settings dialog's sound "
           "test\n"
           "\n"
           "Everything here was drawn and made by the engine's tools: change any of it.\n";
}

// A value of the configuration ends at an ASCII blank; a full-width space does not end it.
std::string blanksToFullWidth(std::string_view text) {
    // Builds the value one byte at a time.
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // U+3000 takes three bytes in UTF-8. For example, "My Game" becomes "My", then those
            // three bytes, then "Game".
            out += "\u3000";
        } else {
            // Every other byte is copied unchanged, so the multibyte characters of UTF-8 text pass
            // through whole.
            out += c;
        }
    }
    return out;
}

// The game's identity: the folder's name in lower-case letters, digits and dashes.
std::string productIdFor(const fs::path& dir) {
    // Works byte by byte on the folder's last path component.
    std::string name;
    for (char c : dir.filename().string()) {
        // Only ASCII capitals are lowered; non-ASCII bytes fail both tests below and count as
        // non-plain.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            name += c;
        } else if (!name.empty() && name.back() != '-') {
            // A run of non-plain bytes becomes one dash, and a dash is never put at the start. For
            // example, "My Game 2" gives "my-game-2" and " _x" gives "x".
            name += '-';
        }
    }
    // Drops the dash that a name ending in non-plain bytes leaves behind, as in "mine!" giving
    // "mine".
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    // A name with no ASCII letter or digit at all, such as one wholly in Japanese, gives
    // "velmira.game.new".
    return "velmira.game." + (name.empty() ? std::string("new") : name);
}

// Why a value (the title, the maker's name) cannot stand in the configuration, or empty.
std::string valueProblem(const std::string& value, const std::string& what) {
    // Returns an empty string when the value is usable; otherwise it returns the phrase that
    // runNew passes to badValue as what was expected.
    if (value.empty()) return "a " + what + " of one character or more";
    // Bytes below 0x20 are rejected, except the tab, since any of them would break the one-line
    // value.
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return "a " + what + " on one line, without control characters";
    const bool ascii = std::all_of(value.begin(), value.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // The UTF-8 check runs only for non-ASCII values, since pure ASCII is always valid UTF-8.
    if (!ascii && !isUtf8SourceText(value)) return "a " + what + " in UTF-8";
    SourceText converted;
    // A value that cannot be written in Shift-JIS fails here, and the converter's own problem()
    // text explains why. Pack stores texts in that encoding.
    if (!convertSourceText(value, converted))
        return "a " + what + " Shift-JIS can spell (" + converted.problem() + ")";
    return {};
}

// Writes each file of the game below root_ and keeps the first path that failed. It also counts
// the pictures it was asked to write.
class GameWriter {
  public:
    explicit GameWriter(fs::path root) : root_(std::move(root)) {}

    bool text(const std::string& path, std::string_view bytes) {
        // The bytes are stored as given, with no change of encoding or line ends.
        return file(path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }

    bool file(const std::string& path, std::span<const uint8_t> bytes) {
        const fs::path target = root_ / path;
        std::error_code ec;
        // If the folders cannot be made, the error is kept in ec and the open is still tried; the
        // check at the end fails the write either way.
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Testing the stream after close() also catches a failed flush, not just a failed open or
        // write.
        out.close();
        // An empty span still creates an empty file and counts as success.
        return noteFailure(!ec && out, path);
    }

    bool picture(const sample_art::Picture& picture) {
        const std::string path = std::string("data/img/") + picture.name;
        std::error_code ec;
        fs::create_directories((root_ / path).parent_path(), ec);
        // Counted before the save, so a picture whose save fails is counted too.
        ++pictures_;
        return noteFailure(!ec && picture.canvas.save((root_ / path).string(), picture.kind), path);
    }

    const std::string& failed() const { return failed_; }
    int pictures() const { return pictures_; }

  private:
    bool noteFailure(bool ok, const std::string& path) {
        // Only the first failure is kept, so failed() names the file where writing stopped.
        if (!ok && failed_.empty()) failed_ = path;
        return ok;
    }

    fs::path root_;
    std::string failed_;
    int pictures_ = 0;
};

// What the configuration says of the game.
struct GameInfo {
    std::string title;
    std::string vendor;
    std::string date; // "2026/12/14", as a slot shows its date
    std::string productId;
};

// Writes texts, then sounds, then pictures, and stops at the first failure. The caller then
// discards the scratch folder.
bool writeGame(GameWriter& out, const GameInfo& info) {
    const NewGameSounds sounds = newGameSounds();
    // The && chain short-circuits, so nothing after a failed file is written.
    bool ok =
        out.text("README.txt", readme(info.title, info.vendor)) &&
        out.text("data/config/config.txt", kConfigList) &&
        out.text("data/config/system.txt",
                 systemText(info.title, info.vendor, info.date, info.productId)) &&
        out.text("data/config/flags.txt", kFlags) &&
        out.text("data/config/speakers.txt", kSpeakers) &&
        out.text("data/script/start.txt", kStart) && out.text("data/script/tower.txt", kTower) &&
        out.text("data/map/lamp_room.txt", kLampRoom) &&
        out.text("data/anime/keeper.img", kKeeper) && out.file("data/bgm/dusk.ogg", sounds.music) &&
        out.file("data/se/bell.ogg", sounds.effect) &&
        out.file("data/voice/keeper/ro_001.ogg", sounds.voice);
    // The same sound-test bytes go into all four folders as sample.ogg. With the three sounds
    // above, that makes the 7 that runNew reports.
    for (const char* folder : {"bgm", "env", "se", "voice"})
        ok = ok && out.file(std::string("data/") + folder + "/sample.ogg", sounds.soundTest);
    // Pictures are drawn only after every text and sound is written.
    if (!ok) return false;
    // Only the pictures accepted by isNewGamePicture are drawn and saved.
    for (const sample_art::Picture& picture : sample_art::samplePictures(isNewGamePicture))
        if (!out.picture(picture)) return false;
    return true;
}

// Prints the message with the command's prefix and returns kExitFailure, so a caller can return
// its result directly.
int failure(const std::string& what) {
    std::fprintf(stderr, "velmira-tool new: %s\n", what.c_str());
    return kExitFailure;
}

} // namespace

// Checks options, then the folder, then clears stale scratch folders. It then writes into a fresh
// scratch folder and swaps it into place.
int runNew(const Args& args) {
    // Date and productId stay empty until the folder is known to be usable.
    GameInfo info{kDefaultTitle, kDefaultVendor, {}, {}};
    // Options are taken in the order given. A repeated --title or --vendor is checked each time,
    // and the last one given wins.
    for (const platform::GivenOption& given : args.options) {
        // --size is accepted only when it is exactly the string "800x600".
        if (given.name == "size" && given.value != kScreenSize)
            return badValue("new", given.name, given.value,
                            "800x600, the frame the engine's screens are laid out for (at any "
                            "other size the message box lies outside it)");
        if (given.name == "title" || given.name == "vendor") {
            std::string& value = given.name == "title" ? info.title : info.vendor;
            // The value is converted before it is checked, so the check sees what system.txt will
            // hold. The error message still quotes what the user typed.
            value = blanksToFullWidth(given.value);
            if (const std::string problem =
                    valueProblem(value, given.name == "title" ? "title" : "name");
                !problem.empty())
                return badValue("new", given.name, given.value, problem);
        }
    }
    if (args.operands.size() != 1) {
        std::fprintf(stderr, "velmira-tool new: %s\n",
                     args.operands.empty() ? "no folder given" : "one folder, not more");
        return kExitUsage;
    }
    // The folder's own name, also for "games/mine/" and "./mine".
    fs::path dir = fs::path(args.operands[0]).lexically_normal();
    // "games/mine/" normalizes to a path whose filename is empty; taking the parent yields
    // "games/mine".
    if (!dir.has_filename()) dir = dir.parent_path();
    // Rejects "", "." and ".." as names, since none of them names a new folder.
    if (dir.empty() || dir.filename() == "." || dir.filename() == "..")
        return failure("'" + args.operands[0] + "': name a new folder for the game");
    // A bare name such as "mine" (what "./mine" normalizes to) has no parent, so the current
    // folder is used.
    const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");

    std::error_code ec;
    // symlink_status does not follow a link, so a symlink at DIR is refused as not a folder, even
    // when it points to one.
    const fs::file_status status = fs::symlink_status(dir, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            return failure(dir.string() + " exists and is not a folder: name a new folder");
        // An error while checking for emptiness is treated as not empty.
        if (!fs::is_empty(dir, ec) || ec)
            return failure(dir.string() + " exists and is not empty: name a new folder, or an " +
                           "empty one");
    }
    // Makes any missing parent folders first; a parent that already exists is not an error.
    fs::create_directories(parent, ec);
    if (ec) return failure("cannot make a folder in " + parent.string() + ": " + ec.message());
    // What a new killed on the way left beside the folder goes first.
    platform::removeStaleFoldersBeside(dir.string());
    std::string error;
    // An empty path means failure, and error then holds the reason.
    const fs::path scratch = platform::makeFolderBeside(dir.string(), &error);
    if (scratch.empty()) return failure(error);

    const platform::LocalTime today = platform::hostLocalTime();
    char date[16];
    // Gives "YYYY/MM/DD"; for four-digit years that is 10 characters plus the terminator, well
    // within the 16-byte buffer.
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", today.year, today.month, today.day);
    info.date = date;
    info.productId = productIdFor(dir);
    GameWriter writer(scratch);
    const bool written = writeGame(writer, info);
    // Put in place as pack puts its output: an empty DIR is exchanged whole, its folder
    // synced. The scratch path then holds the empty folder of before, or nothing.
    const bool placed = written && platform::swapFolderInto(scratch.string(), dir.string(), &error);
    // Runs on every path: after a failure it removes the partial game, and after a swap it removes
    // what the scratch path now holds. Its error is ignored.
    fs::remove_all(scratch, ec);
    if (!placed) {
        // A failed write names the first file that could not be written; a failed swap gives the
        // platform's error.
        const std::string why = written ? "cannot make " + dir.string() + ": " + error
                                        : "cannot write " + writer.failed();
        return failure(why + "; no game was made");
    }
    // "2 scripts" and "7 sounds" are fixed text matching writeGame; only the picture count is
    // counted as files are written.
    std::printf("velmira-tool new: made the game \"%s\" in %s: 2 scripts, %d pictures, 7 sounds\n"
                "  play it:   velmira --dev %s\n"
                "  check it:  velmira-tool lint %s\n"
                "%s/README.txt names every file.\n",
                info.title.c_str(), dir.string().c_str(), writer.pictures(), dir.string().c_str(),
                dir.string().c_str(), dir.string().c_str());
    return kExitOk;
}

} // namespace velmira::tool
