// Saved games through the whole engine on the headless platform: the quick save and quick
// load keys, a save made inside a called script, the header's lines, and what broken or
// missing slot files do.
#include "save/save_slots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "platform/encoding.h"
#include "resource/byte_order.h"
#include "resource/preferences.h"
#include "resource/record_container.h"
#include "resource/save_folder.h"
#include "resource/temp_dir.h"
#include "support/engine_run.h"
#include "support/run_command.h"
#include "text/history.h"

namespace velmira {
namespace {

using test::TempGame;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A game whose start script calls another; "x" is its chapter, its date is empty.
void addCallingGame(const TempGame& game) {
    // Each message of sub.txt is followed by a blank line, so each becomes a page of its own. The
    // quick save in kSaveInSub therefore lands on the called script's first page.
    test::addGame(
        game, ".chapter x\nfirst\n.CALL sub.txt\nlast\n.wait 100000\n",
        test::GameSetup().title("保存").size(320, 240).member(
            "script\\sub.txt", test::bytes(test::gameText("in sub one\n\nin sub two\n\n"))));
}

// The constructor runs the engine until the timeline closes it or maxMs of headless time pass.
// Each test can then read the reports and slot files as soon as the run object exists.
struct SaveRun : test::HeadlessEngine {
    SaveRun(const TempGame& game, std::string_view timelineText, uint32_t maxMs = 20000)
        : HeadlessEngine(game, test::timeline(timelineText), maxMs) {
        engine.run();
    }
};

// A read that fails leaves the vector empty, so a missing slot reads as no bytes; tests rely on
// this through ASSERT_FALSE(empty()) and size checks.
std::vector<uint8_t> slotFile(const TempGame& game, int32_t slot) {
    std::vector<uint8_t> bytes;
    SaveFolder(game.saveFolder()).read(SaveSlots::fileName(slot), bytes);
    return bytes;
}

// The header has a fixed size, so everything after kSize bytes is the body. A file no longer than
// a header gives an empty body. Comparing bodies ignores the date, memo, protect flag and
// thumbnail.
std::vector<uint8_t> body(const std::vector<uint8_t>& file) {
    if (file.size() <= SlotHeader::kSize) return {};
    return {file.begin() + SlotHeader::kSize, file.end()};
}

// Saves at "in sub one" (the called script's first message) with the quick-save key.
constexpr char kSaveInSub[] = "1000 click 10 10\n2000 key Insert\n3000 click 10 10\n4000 close\n";

// kSaveInSub clicks from "first" onto "in sub one" at 1000 ms, quick-saves there with Insert at
// 2000 ms, clicks on to "in sub two" and closes. So the quick save holds a stack of two scripts
// with the called one current.
TEST(SaveSlots, AQuickSaveInACalledScriptResumesBothScriptsInAFreshEngine) {
    TempGame game;
    addCallingGame(game);
    std::vector<uint8_t> first;
    {
        SaveRun run(game, kSaveInSub);
        EXPECT_THAT(run.shown(), ElementsAre("first", "in sub one", "in sub two"));
        EXPECT_THAT(run.events.slotLines(), ElementsAre("saved slot 0"));
        first = slotFile(game, 0);
        ASSERT_GT(first.size(), SlotHeader::kSize);

        // The body is a record container, and its Data_Script section holds the call stack. A
        // StackCount of 2 means the caller and sub.txt are both saved, and Name1 is the called
        // script on top.
        RecordContainer saved = RecordContainer::forReading(body(first));
        RecordContainer script;
        ASSERT_TRUE(saved.nested("Data_Script", script));
        uint32_t count = 0, line0 = 0;
        std::string name1;
        ASSERT_TRUE(script.u32("StackCount", count));
        EXPECT_EQ(count, 2u);
        ASSERT_TRUE(script.u32("Line0", line0));
        EXPECT_EQ(line0, 3u) << "the caller resumes after its CALL";
        ASSERT_TRUE(script.text("Name1", name1));
        EXPECT_EQ(name1, "sub.txt");

        // readHeader goes through the engine's SaveSlots, so this checks what the running engine
        // reads back, not only the bytes on disk.
        SlotHeader header;
        ASSERT_TRUE(run.engine.saves()->readHeader(0, header));
        EXPECT_EQ(header.text(SlotHeader::Line::Chapter), " x") << "an empty date leaves a space";
        EXPECT_EQ(header.text(SlotHeader::Line::Date), "2000/01/01 00:00");
        EXPECT_EQ(platform::sjisToUtf8(header.text(SlotHeader::Line::Memo)), "クイックセーブ");
        EXPECT_FALSE(header.isProtected());
        // The thumbnail's white frame, and the scene inside it.
        const uint8_t* px = header.thumbnailPixels();
        // The AND of the three bytes is 255 only if red, green and blue are all 255, so the first
        // pixel, the frame's top-left corner, is white.
        EXPECT_EQ(px[0] & px[1] & px[2], 255);
        // With 3 bytes a pixel on a 104 by 78 thumbnail, (77 * 104 + 103) * 3 is the red byte of
        // the last pixel, row 77 and column 103: the frame's bottom-right corner.
        EXPECT_EQ(px[(77 * 104 + 103) * 3], 255);
    }

    // A fresh engine loads at the first page, resumes the called script at its message,
    // saves the same body again there, and the caller goes on after its CALL.
    SaveRun run(game, "1000 key Delete\n2000 key Insert\n3000 click 10 10\n4000 click 10 10\n"
                      "5000 close\n");
    // Delete at 1000 ms quick-loads slot 0 while the fresh engine is on "first". Insert at 2000 ms
    // saves again on the restored page, and the two clicks walk on through "in sub two" to "last"
    // in the caller.
    EXPECT_THAT(run.events.slotLines(), ElementsAre("loaded slot 0", "saved slot 0"));
    EXPECT_THAT(run.shown(), ElementsAre("first", "in sub one", "in sub two", "last"));
    const std::vector<uint8_t> again = slotFile(game, 0);
    // Equal bodies need the play time and every section restored exactly by the load. Only the
    // header, which holds the date, may differ.
    EXPECT_EQ(body(again), body(first)) << "the same Line values, play time and state";
}

// The timeline's menu step at 2000 ms comes before the right click that opens the popup, so the
// choice is ready when the menu appears. The reports show the choice quick-saving, and Delete then
// loads that save back onto "in sub one".
TEST(SaveSlots, ThePopupMenuQuickSaves) {
    TempGame game;
    addCallingGame(game);
    SaveRun run(game, "1000 click 10 10\n2000 menu 17\n2000 rclick 10 10\n3000 click 10 10\n"
                      "4000 key Delete\n5000 close\n");
    EXPECT_THAT(run.events.slotLines(), ElementsAre("saved slot 0", "loaded slot 0"));
    EXPECT_THAT(run.shown(), ElementsAre("first", "in sub one", "in sub two", "in sub one"));
}

// Two separate games get the same timeline, and their whole files, header included, must match
// byte for byte. The comparison is == inside EXPECT_TRUE, so a failure does not print both files.
TEST(SaveSlots, TwoRunsOfOneTimelineWriteTheSameSlotFile) {
    TempGame a, b;
    addCallingGame(a);
    addCallingGame(b);
    { SaveRun run(a, kSaveInSub); }
    { SaveRun run(b, kSaveInSub); }
    const std::vector<uint8_t> fileA = slotFile(a, 0);
    ASSERT_FALSE(fileA.empty());
    EXPECT_TRUE(fileA == slotFile(b, 0));
}

TEST(SaveSlots, HeaderLinesProtectAndMemoSurviveOnlyThroughRewriteHeader) {
    TempGame game;
    addCallingGame(game);
    SaveRun run(game, kSaveInSub);
    SaveSlots& saves = *run.engine.saves();
    const SaveFolder folder(game.saveFolder());

    // -1 and 50 fall outside the slots, and every operation on them must refuse.
    for (int32_t slot : {-1, 50}) {
        SlotHeader header;
        EXPECT_FALSE(saves.save(slot)) << slot;
        EXPECT_FALSE(saves.load(slot)) << slot;
        EXPECT_FALSE(saves.readHeader(slot, header)) << slot;
        EXPECT_FALSE(saves.rewriteHeader(slot, header)) << slot;
        EXPECT_FALSE(saves.remove(slot)) << slot;
    }
    // Rewriting a missing slot fails and creates nothing.
    EXPECT_FALSE(saves.rewriteHeader(7, SlotHeader()));
    // Slot files are named savedata. with three digits, as in savedata.007 for slot 7.
    EXPECT_FALSE(folder.exists("savedata.007"));

    ASSERT_TRUE(saves.save(3));
    const std::vector<uint8_t> saved = slotFile(game, 3);
    SlotHeader header;
    ASSERT_TRUE(saves.readHeader(3, header));
    EXPECT_EQ(header.text(SlotHeader::Line::Memo), "");
    header.setProtected(true);
    header.setText(SlotHeader::Line::Memo, "memo");
    // rewriteHeader replaces only the header; the check below compares the body with the one
    // save(3) wrote.
    ASSERT_TRUE(saves.rewriteHeader(3, header));
    SlotHeader reread;
    ASSERT_TRUE(saves.readHeader(3, reread));
    EXPECT_TRUE(reread.isProtected());
    EXPECT_EQ(reread.text(SlotHeader::Line::Memo), "memo");
    EXPECT_EQ(body(slotFile(game, 3)), body(saved)) << "the body is kept";

    // A fresh save writes a new header, so the protect flag and memo set above are gone. A memo
    // survives only while the slot is changed through rewriteHeader.
    ASSERT_TRUE(saves.save(3)); // a save starts the header afresh
    ASSERT_TRUE(saves.readHeader(3, reread));
    EXPECT_FALSE(reread.isProtected());
    EXPECT_EQ(reread.text(SlotHeader::Line::Memo), "");

    EXPECT_TRUE(saves.remove(3));
    EXPECT_FALSE(folder.exists("savedata.003"));
    // The file is gone, so a second remove fails.
    EXPECT_FALSE(saves.remove(3));
}

TEST(SaveSlots, HeaderTextsOfAFullLineReadBackCutTo255Bytes) {
    // A header made only of 'a' bytes has no terminator in any line. Each text still reads back
    // capped at 255 bytes.
    std::vector<uint8_t> file(SlotHeader::kSize, 'a');
    SlotHeader header;
    header.assign(file.data(), file.size());
    for (SlotHeader::Line line :
         {SlotHeader::Line::Date, SlotHeader::Line::Chapter, SlotHeader::Line::Memo})
        EXPECT_EQ(header.text(line), std::string(255, 'a'));
    // Setting a line never splits a double-byte character at the cut.
    header.setText(SlotHeader::Line::Memo, std::string(254, 'b') + "\x83\x4e");
    // The whole two-byte character is dropped, leaving 254 bytes.
    EXPECT_EQ(header.text(SlotHeader::Line::Memo), std::string(254, 'b'));
}

TEST(SaveSlots, BrokenSlotFilesLoadAsFarAsTheyAreWholeOrFail) {
    TempGame game;
    addCallingGame(game);
    SaveRun run(game, kSaveInSub);
    SaveSlots& saves = *run.engine.saves();
    const SaveFolder folder(game.saveFolder());
    const std::vector<uint8_t> good = slotFile(game, 0);

    // The noise comes from a linear congruential step with a fixed seed and takes bits from above
    // the low 16. It is the same on every run, so a failing case can be repeated.
    std::vector<uint8_t> noise(40000);
    uint32_t seed = 7;
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        SlotProblem problem; // None: it loads
    };
    // Only the empty file counts as Damaged. A bare header, a file shorter than a header, a body
    // cut 3000 bytes short and pure noise all load as far as they go.
    const Case cases[] = {
        {"empty", {}, SlotProblem::Damaged},
        {"a header alone: no sections", std::vector<uint8_t>(SlotHeader::kSize), SlotProblem::None},
        {"shorter than a header", std::vector<uint8_t>(100, 1), SlotProblem::None},
        {"cut in the body", std::vector<uint8_t>(good.begin(), good.end() - 3000),
         SlotProblem::None},
        {"noise", noise, SlotProblem::None},
    };
    for (const Case& c : cases) {
        // Every case overwrites slot 9, so each load sees only that case's bytes.
        ASSERT_TRUE(folder.write("savedata.009", c.bytes)) << c.what;
        EXPECT_EQ(saves.load(9).problem, c.problem) << c.what;
    }
    // Slot 11 was never written, which is reported as no save data rather than damage.
    EXPECT_EQ(saves.load(11).problem, SlotProblem::NoSaveData) << "missing";
}

TEST(SaveSlots, ASlotNamingPicturesOutsideTheGameShowsNoneAndTracesTheRefusal) {
    TempGame game;
    addCallingGame(game);
    // A picture of the player's machine, and one beside the game's data folder.
    test::TempDir elsewhere;
    const std::vector<uint8_t> red = test::rgbaPng(320, 240, [](int, int) {
        return test::Rgba{255, 0, 0, 255};
    });
    elsewhere.write("red.png", red);
    game.writeFile("beside.png", std::string(red.begin(), red.end()));
    // outside is an absolute path. beside climbs two folders with "..\\..\\" from the picture
    // folder to reach a file next to the data folder.
    std::string outside = elsewhere.path() + "red.png", beside = "..\\..\\beside.png";
    RecordContainer body;
    body.section("Data_Anime", [&](RecordContainer& c) {
        c.text("Name0", outside);
        c.text("Name1", beside);
    });
    // The header is all zero bytes; only the Data_Anime section with the two picture names follows
    // it.
    std::vector<uint8_t> file(SlotHeader::kSize);
    file.insert(file.end(), body.bytes().begin(), body.bytes().end());
    ASSERT_TRUE(SaveFolder(game.saveFolder()).write("savedata.000", file));

    // The engine is built without running so the trace sink can be set first. Otherwise the
    // refusals traced during the load would be missed.
    test::HeadlessEngine run(game, test::timeline("1000 key Delete\n2000 close\n"), 3000);
    std::vector<std::string> traced;
    run.trace.setSink([&](std::string_view line) { traced.emplace_back(line); });
    run.engine.run();
    EXPECT_THAT(run.events.slotLines(), ElementsAre("loaded slot 0"));
    for (int32_t n : {0, 1})
        EXPECT_EQ(run.engine.screen().layers().layer(n).type, LayerType::Empty) << n;
    // The relative name shows up in the trace with "img\\" in front, the folder anime pictures are
    // looked up under.
    for (const std::string& shown : {outside, "img\\" + beside})
        EXPECT_THAT(traced, Contains(HasSubstr("picture \"" + shown +
                                               "\" refused: the name leaves the game's data")));
}

TEST(SaveSlots, ASaveKilledBeforeItsFileIsCompleteLeavesThePreviousSaveLoadable) {
    TempGame game;
    addCallingGame(game);
    SaveRun run(game, kSaveInSub);
    const std::vector<uint8_t> before = slotFile(game, 0);
    // The slot file must be well over kSize + 1000 bytes, so that the limit set in the child stops
    // the write partway rather than after it.
    ASSERT_GT(before.size(), SlotHeader::kSize + 4000u);

    // A child saves under a file-size limit below the slot file's size: the kernel kills
    // it in the middle of writing.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // With the default action restored, going past the size limit kills the child with SIGXFSZ
        // instead of returning an error.
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{SlotHeader::kSize + 1000, SlotHeader::kSize + 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        run.engine.saves()->save(0);
        // _exit skips the test framework's exit handlers and destructors in the child, so only the
        // parent reports results.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by signal shows the save really was cut off while writing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // The file under slot 0's name is still byte for byte the one from before the killed save, and
    // it still loads.
    EXPECT_EQ(slotFile(game, 0), before);
    EXPECT_TRUE(run.engine.saves()->load(0));
}

TEST(SaveSlots, SaveInfoShowsTheHeaderAndEverySectionAndWritesTheThumbnail) {
    TempGame game;
    addCallingGame(game);
    { SaveRun run(game, kSaveInSub); }
    const std::string slot = game.saveFolder() + "savedata.000";
    const std::string png = game.dir() + "thumb.png";
    // The tool path and file names are wrapped in single quotes for the shell. 2>&1 puts error
    // output into info.out too.
    const test::CommandRun info =
        test::runCommand(std::string("'") + VELMIRA_TOOL_PATH + "' save-info --thumbnail '" + png +
                         "' '" + slot + "' 2>&1");
    EXPECT_EQ(info.status, 0) << info.out;
    for (const char* line :
         {"saved: 2000-01-01 00:00:02.", "memo: \"クイックセーブ\"\n", "chapter line: \" x\"\n",
          "[Data_Script]", "  Name1 = \"sub.txt\"\n", "  StackCount = 2\n", "[Data_Sound]",
          "[Data_Anime]", "[Data_Flags] 4013 bytes\n", "[Data_Log]", "  Text1 = \"in sub one\"\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;

    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 24u);
    // A PNG starts with an 8-byte signature, then the IHDR length and type. Big-endian width and
    // height therefore sit at offsets 16 and 20, which should be the thumbnail's 104 by 78.
    EXPECT_EQ(readBe32(bytes.data() + 16), 104u); // IHDR: width, height
    EXPECT_EQ(readBe32(bytes.data() + 20), 78u);

    // A cut file is shown as far as it goes, and the status says so.
    std::vector<uint8_t> file;
    ASSERT_TRUE(SaveFolder(game.saveFolder()).read("savedata.000", file));
    // Dropping the last 10 bytes breaks the final entry. The tool exits with 1 but still prints
    // the sections before it.
    file.resize(file.size() - 10);
    ASSERT_TRUE(SaveFolder(game.saveFolder()).write("savedata.001", file));
    const test::CommandRun cut =
        test::runCommand(std::string("'") + VELMIRA_TOOL_PATH + "' save-info '" +
                         game.saveFolder() + "savedata.001' 2>&1");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("[Data_Flags]"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("the body ends in a broken entry"), std::string::npos) << cut.out;
}

// The whole history, as "name|text|voice" per entry from the newest, and the head.
std::vector<std::string> historyOf(const History& history) {
    std::vector<std::string> out;
    History::Entry e;
    // Every one of the kEntries slots is read, empty ones included, so a difference anywhere in
    // the ring shows up.
    for (int32_t k = 0; k < History::kEntries; ++k) {
        history.get(k, e);
        out.push_back(e.name + "|" + e.text + "|" + e.voice);
    }
    // The head is compared as well, so the load has to put back the ring's position and not only
    // its entries.
    out.push_back("head " + std::to_string(history.head()));
    return out;
}

TEST(SaveSlots, ALoadBringsBackTheHistorysSixtyEntriesAndItsHead) {
    TempGame game;
    // 65 messages, every third spoken by the keeper with a voice: the history has wrapped.
    std::string script = ".voice \\keeper\n";
    for (int m = 1; m <= 65; ++m) {
        // Every third message gets a voice file named after its number and is spoken by the
        // keeper. History entries then differ in name and voice as well as text.
        if (m % 3 == 0) script += ".voice v" + std::to_string(m) + ".ogg\n老人:";
        script += "m" + std::to_string(m) + "\n\n";
    }
    test::addGame(game, script + ".wait 1000000\n", test::GameSetup().title("履歴"));
    UserPreferences preferences;
    preferences.textSpeedUnread = 4;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
    std::string reading;
    // 64 clicks, one every 100 ms from 500 ms to 6800 ms, advance from m1 to m65. The quick save
    // at 7500 ms falls before the 8000 ms limit.
    for (int i = 0; i < 64; ++i)
        reading += std::to_string(500 + 100 * i) + " click 10 10\n";

    // Saved on message 65; a fresh engine on message 1 loads it and shows message 65 again.
    std::vector<std::string> saved;
    {
        SaveRun run(game, reading + "7500 key Insert\n", 8000);
        ASSERT_EQ(run.shown().back(), "m65");
        saved = historyOf(run.engine.history());
    }
    // The fresh engine is on m1 when Delete loads at 1000 ms. It then shows m65 again, with the 65
    // messages already wrapped around the history's entries.
    SaveRun run(game, "1000 key Delete\n", 2000);
    EXPECT_THAT(run.shown(), ElementsAre("m1", "m65"));
    EXPECT_EQ(historyOf(run.engine.history()), saved);
}

} // namespace
} // namespace velmira
