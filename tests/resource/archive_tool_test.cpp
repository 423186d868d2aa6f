// velmira-tool pack / list / unpack against the engine's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/png_decoder.h"
#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "support/run_command.h"
#include "temp_dir.h"

namespace velmira {
namespace {

namespace fs = std::filesystem;

// Runs the tool at VELMIRA_TOOL_PATH through the shell and drops standard error, so out holds
// standard output only. The tool path is single-quoted so a build folder containing spaces still
// works. The arguments go in as given, so callers quote paths with quoted.
test::CommandRun runTool(const std::string& arguments) {
    return test::runCommand(std::string("'") + VELMIRA_TOOL_PATH + "' " + arguments +
                            " 2>/dev/null");
}

// The same, with what the tool reported on standard error in out.
test::CommandRun runToolReporting(const std::string& arguments) {
    return test::runCommand(std::string("'") + VELMIRA_TOOL_PATH + "' " + arguments + " 2>&1");
}

// Single quotes stop the shell from splitting or expanding a path. A path that itself contains a
// single quote would end the quoting early, so paths passed here must not contain one.
std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Everything below folder (files, folders and links, none followed), sorted.
std::vector<std::string> treeOf(const std::string& folder) {
    std::vector<std::string> paths;
    // Each path is relative to folder, for example "box/out/fine/ok.txt". A link to a folder
    // appears as one entry, and what lies behind it is not listed.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        paths.push_back(e.path().lexically_relative(folder).string());
    // Sorted because the directory iteration order is unspecified, so comparisons against a fixed
    // list need it.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ArchiveTool, PackedArchivesReadBackThroughTheEngineAndUnpackToTheSameBytes) {
    test::TempDir dir;
    // Bytes are i * 13 truncated to char, so i = 20 gives 260, stored as 4. Since 13 is odd, every
    // run of 256 bytes holds each byte value once.
    std::string big(5000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 13);
    // path below the packed folder -> member name the engine asks for
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Script/Start.txt", "*start\r\nhello"},
        {"img/\xe8\x83\x8c\xe6\x99\xaf.png", big}, // 背景.png
        {"se/\xe3\x82\xbd.ogg", "so"},             // ソ: its Shift-JIS second byte is "\"
        {"config/config.txt", "system.txt"},
        {"empty.txt", ""},
    };
    // dir.write creates the intermediate folders under "in/" as needed.
    for (const auto& [path, bytes] : files)
        dir.write("in/" + path, bytes);
    // The archive sits alone in data/, so mounting that folder finds only this archive.
    fs::create_directories(dir.path() + "data");

    // Three keys from the accepted range 0..255; the usage test shows that 256 is refused.
    for (int key : {0, 1, 200}) {
        SCOPED_TRACE(key);
        // Each pass packs to the same path, so every pack must replace the previous archive; the
        // size check below would catch leftover members.
        const std::string archive = dir.path() + "data/game.dat";
        ASSERT_EQ(runTool("pack " + quoted(archive) + " --revision 7 --key " + std::to_string(key) +
                          " " + quoted(dir.path() + "in"))
                      .status,
                  0);
        Trace trace;
        ArchiveIndex index(dir.path() + "data/", trace);
        ASSERT_TRUE(index.mountAll());
        // Names as the engine looks them up: lower case, backslash separators and the packed byte
        // spelling of each non-ASCII name. The se member's second name byte is 0x5C, the backslash
        // byte, yet it must stay one name part.
        const std::vector<std::pair<std::string, std::string>> members = {
            {"script\\start.txt", files[0].second},
            {"img\\\x94\x77\x8c\x69.png", big},
            {"se\\\x83\x5c.ogg", "so"},
            {"config\\config.txt", "system.txt"},
            {"empty.txt", ""},
        };
        // Exactly five entries, so no member was split, duplicated or carried over from an earlier
        // pass.
        ASSERT_EQ(index.entries().size(), members.size());
        for (const auto& [name, bytes] : members) {
            SCOPED_TRACE(name);
            ArchiveReader reader(index);
            std::vector<uint8_t> data;
            ASSERT_TRUE(reader.open("", name));
            // The key stored with each member must equal the --key passed to pack.
            EXPECT_EQ(reader.key(), key);
            // UINT32_MAX as the size bound, so no member is refused for its size.
            ASSERT_TRUE(reader.readAll(data, UINT32_MAX));
            EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
        }

        const test::CommandRun list = runTool("list " + quoted(archive));
        EXPECT_EQ(list.status, 0);
        const std::string k = std::to_string(key);
        // A header line, then one tab-separated row per member, sorted by name: config < empty <
        // img < script < se. Names are shown in UTF-8 with backslashes, and sizes count bytes, so
        // "system.txt" is 10 and "*start\r\nhello" is 13.
        EXPECT_EQ(list.out, "name\tsize\tkey\trevision\n"
                            "config\\config.txt\t10\t" +
                                k + "\t7\n" + "empty.txt\t0\t" + k + "\t7\n" +
                                "img\\\xe8\x83\x8c\xe6\x99\xaf.png\t5000\t" + k + "\t7\n" +
                                "script\\start.txt\t13\t" + k + "\t7\n" +
                                "se\\\xe3\x82\xbd.ogg\t2\t" + k + "\t7\n");
        const test::CommandRun json = runTool("list --format=json " + quoted(archive));
        EXPECT_EQ(json.status, 0);
        // Only the first JSON line is compared. JSON escapes the backslash, which the C++ literal
        // then escapes again.
        EXPECT_EQ(json.out.substr(0, json.out.find('\n')),
                  "{\"name\": \"config\\\\config.txt\", \"size\": 10, \"key\": " + k +
                      ", \"revision\": 7}");
        // Five newlines means one object per member, each on its own line, with no header line.
        EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 5);

        // A fresh output folder per key, so files unpacked in an earlier pass cannot satisfy this
        // pass's checks.
        const std::string out = dir.path() + "out" + k + "/";
        ASSERT_EQ(runTool("unpack " + quoted(archive) + " " + quoted(out)).status, 0);
        for (const auto& [path, bytes] : files) {
            // Unpack writes the stored lower-case name. Only this one source path has capitals;
            // the others are already lower case.
            const std::string lower = path == "Script/Start.txt" ? "script/start.txt" : path;
            EXPECT_EQ(dir.read("out" + k + "/" + lower), test::bytesOf(bytes)) << path;
        }
    }
}

// Authors' files are stored as the engine reads them: a game written in UTF-8 with LF
// packs to the same archive as its Shift-JIS twin with CR LF, and pictures in layouts the
// decoder refuses are converted and drawn.
TEST(ArchiveTool, PackStoresAuthorsFilesAsTheEngineReadsThem) {
    test::TempDir dir;
    const std::string suite = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/";
    // Reads the whole file as binary. A missing file yields an empty string here instead of a
    // failure.
    const auto suiteFile = [&](const char* name) {
        std::ifstream in(suite + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // ユキ「こんにちは」 with its speaker line, and a layer definition.
    const std::string utf8Script = "*start\n\xe3\x83\xa6\xe3\x82\xad\n\xe3\x81\x93\xe3\x82\x93\n";
    const std::string sjisScript = "*start\r\n\x83\x86\x83\x4c\r\n\x82\xb1\x82\xf1\r\n";
    // The UTF-8 copy starts with a byte order mark, but its archive must equal the one from the
    // Shift-JIS copy, which has none. So the mark must not reach the archive.
    dir.write("utf8/script/start.txt", "\xEF\xBB\xBF" + utf8Script);
    // The two cat.img files differ only in their line endings.
    dir.write("utf8/anime/cat.img", std::string("Type=movie\n"));
    dir.write("sjis/script/start.txt", sjisScript);
    dir.write("sjis/anime/cat.img", std::string("Type=movie\r\n"));
    for (const char* side : {"utf8", "sjis"}) {
        // Both trees get the same two pictures, so both packs must convert them to identical
        // bytes.
        dir.write(std::string(side) + "/img/deep.png", suiteFile("basn2c16.png"));
        dir.write(std::string(side) + "/img/palette.png", suiteFile("basn3p08.png"));
    }
    const test::CommandRun utf8 = runTool("pack " + quoted(dir.path() + "a.dat") +
                                          " --revision 1 " + quoted(dir.path() + "utf8"));
    ASSERT_EQ(utf8.status, 0);
    // One "converted" line per changed file, in path order. The four lines show which file needed
    // which conversion.
    EXPECT_EQ(utf8.out, "converted anime/cat.img: LF -> CR LF\n"
                        "converted img/deep.png: 16 bits per sample -> 8-bit RGB\n"
                        "converted img/palette.png: a palette picture -> 8-bit RGB\n"
                        "converted script/start.txt: UTF-8 -> Shift-JIS, LF -> CR LF\n");
    ASSERT_EQ(runTool("pack " + quoted(dir.path() + "b.dat") + " --revision 1 " +
                      quoted(dir.path() + "sjis"))
                  .status,
              0);
    // Byte-identical archives show that converting the UTF-8 tree yields exactly the archive of
    // the Shift-JIS tree.
    EXPECT_EQ(dir.read("a.dat"), dir.read("b.dat"));

    fs::create_directories(dir.path() + "game/data");
    fs::copy_file(dir.path() + "a.dat", dir.path() + "game/data/system.dat");
    Trace trace;
    ArchiveIndex index(dir.path() + "game/data/", trace);
    ASSERT_TRUE(index.mountAll());
    for (const char* picture : {"deep.png", "palette.png"}) {
        OwnedSurface surface;
        // Both pictures decode after conversion. Both pngsuite files are 32 pixels wide.
        EXPECT_TRUE(decodePngMember(index, picture, surface)) << picture;
        EXPECT_EQ(surface.width(), 32);
    }

    // A character Shift-JIS cannot hold stops the pack with its place; the archive of
    // before stays.
    dir.write("utf8/script/tower.txt", std::string("ok\ncaf\xc3\xa9\n"));
    const test::CommandRun refused = runToolReporting(
        "pack " + quoted(dir.path() + "a.dat") + " --revision 1 " + quoted(dir.path() + "utf8"));
    // Status 1 marks a failure on accepted arguments; 2 is kept for usage errors.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("velmira-tool pack: script/tower.txt:2:4: U+00E9 (\xc3\xa9) has "
                               "no Shift-JIS spelling\n"),
              std::string::npos)
        << refused.out;
    // a.dat still equals b.dat, so the refused pack neither replaced nor truncated the existing
    // archive.
    EXPECT_EQ(dir.read("a.dat"), dir.read("b.dat"));
}

TEST(ArchiveTool, UnpackRefusesNamesThatLeaveTheFolder) {
    test::TempDir dir;
    // writeArchiveFile writes the names as given, without pack's checks, so unpack gets names that
    // point outside or above its folder.
    ASSERT_TRUE(writeArchiveFile(dir.path() + "evil.dat", 1,
                                 {{"..\\escape.txt", test::bytesOf("x"), 1},
                                  {"\\root.txt", test::bytesOf("x"), 1},
                                  {"a\\..\\..\\up.txt", test::bytesOf("x"), 1},
                                  {"a/../../slash.txt", test::bytesOf("x"), 1},
                                  // 83 2F is no character: it is written as U+FFFD "/", so
                                  // the part would become the two parts "<U+FFFD>" and "..".
                                  {"sub\\\x83/..\\lead.txt", test::bytesOf("x"), 1},
                                  {"\x83/", test::bytesOf("x"), 1},
                                  // A NUL as the second byte of a lead byte.
                                  {std::string("nul\\\x83\0.txt", 10), test::bytesOf("x"), 1},
                                  {"fine\\ok.txt", test::bytesOf("ok"), 1}}));
    fs::create_directories(dir.path() + "box/out");
    // Status 1 because members are refused, yet fine\ok.txt is still written, so the refusals do
    // not stop the other members.
    EXPECT_EQ(
        runTool("unpack " + quoted(dir.path() + "evil.dat") + " " + quoted(dir.path() + "box/out"))
            .status,
        1);
    // The whole temp tree: nothing landed beside box/out or above it, and no folder such as "a",
    // "sub" or "nul" was created for a refused member.
    const std::vector<std::string> tree = {"box", "box/out", "box/out/fine", "box/out/fine/ok.txt",
                                           "evil.dat"};
    EXPECT_EQ(treeOf(dir.path()), tree);
    EXPECT_EQ(dir.read("box/out/fine/ok.txt"), test::bytesOf("ok"));
}

TEST(ArchiveTool, UnpackNeverWritesThroughALinkBelowTheFolder) {
    test::TempDir dir;
    dir.write("outside/keep.txt", "keep");
    fs::create_directories(dir.path() + "out");
    // out/img leads outside out/, so following it would put img\a.png into outside/.
    fs::create_directory_symlink(dir.path() + "outside", dir.path() + "out/img");
    // A file link at a member's exact path, for note.txt.
    fs::create_symlink(dir.path() + "outside/keep.txt", dir.path() + "out/note.txt");
    // The folder named on the command line may itself be a link: the user chose it.
    fs::create_directory_symlink(dir.path() + "out", dir.path() + "named");
    ASSERT_TRUE(writeArchiveFile(dir.path() + "game.dat", 1,
                                 {{"img\\a.png", test::bytesOf("a"), 1},
                                  {"img\\deep\\b.png", test::bytesOf("b"), 1},
                                  {"note.txt", test::bytesOf("new"), 1},
                                  {"ok.txt", test::bytesOf("ok"), 1}}));

    const test::CommandRun run = runToolReporting("unpack " + quoted(dir.path() + "game.dat") +
                                                  " " + quoted(dir.path() + "named"));
    // Status 1, and the error output names both members that would have gone through out/img.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("img\\a.png"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("img\\deep\\b.png"), std::string::npos) << run.out;

    // outside/ still holds only keep.txt, with its bytes unchanged.
    EXPECT_EQ(treeOf(dir.path() + "outside"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(dir.read("outside/keep.txt"), test::bytesOf("keep"));
    // The directory link is left in place, not removed or replaced.
    EXPECT_TRUE(fs::is_symlink(dir.path() + "out/img"));
    // The link at the member's own name is replaced by the member.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() + "out/note.txt")));
    EXPECT_EQ(dir.read("out/note.txt"), test::bytesOf("new"));
    EXPECT_EQ(dir.read("out/ok.txt"), test::bytesOf("ok"));
}

TEST(ArchiveTool, PackLeavesTheOldArchiveWholeWhenTheDiskFills) {
    test::TempDir dir;
    dir.write("in/a.txt", "old");
    fs::create_directories(dir.path() + "data");
    const std::string archive = dir.path() + "data/game.dat";
    // A first pack at revision 1 is the archive that must survive.
    ASSERT_EQ(
        runTool("pack " + quoted(archive) + " --revision 1 " + quoted(dir.path() + "in")).status,
        0);
    const std::vector<uint8_t> before = dir.read("data/game.dat");

    // More than the shell below lets a file grow to (8 KiB). The tool ignores SIGXFSZ, so
    // the write past the limit fails as on a full disk instead of killing it.
    dir.write("in/big.bin", std::string(64 * 1024, 'b'));
    // Built by hand instead of with runTool so the ulimit runs in the same bash as the tool. bash
    // counts ulimit -f in 1024-byte blocks, so 8 means 8192 bytes.
    const test::CommandRun run =
        test::runCommand(std::string("bash -c \"ulimit -f 8; '") + VELMIRA_TOOL_PATH + "' pack '" +
                         archive + "' --revision 2 '" + dir.path() + "in' 2>&1\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("File too large"), std::string::npos) << run.out; // the reason

    // The old archive is byte for byte unchanged.
    EXPECT_EQ(dir.read("data/game.dat"), before);
    // Nothing else was left in data/, such as an unfinished new archive.
    EXPECT_EQ(treeOf(dir.path() + "data"), std::vector<std::string>{"game.dat"});
    Trace trace;
    ArchiveIndex index(dir.path() + "data/", trace);
    ASSERT_TRUE(index.mountAll());
    ASSERT_EQ(index.entries().size(), 1u);
    // Mounting still finds the single member at revision 1.
    EXPECT_EQ(index.entries().begin()->second.revision, 1u);
}

TEST(ArchiveTool, UsageAndFailureStatuses) {
    test::TempDir dir;
    dir.write("in/a.txt", "a");
    // Member names are lower case, so a.txt and A.TXT would both be stored as "a.txt" and clash.
    dir.write("in/A.TXT", "b"); // same member name as a.txt
    dir.write("junk.dat", "not an archive");
    const std::string in = quoted(dir.path() + "in");
    const std::string out = quoted(dir.path() + "o.dat");
    // Status 2 for usage errors: no command, unknown command, missing or bad revision, key above
    // 255, missing folder argument or unknown format. Status 1 for failures once the arguments
    // parse: missing input, clashing names, a file that is not an archive, or a missing archive.
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"pack " + out + " " + in, 2}, // no revision
        {"pack " + out + " --revision x " + in, 2},
        {"pack " + out + " --revision 1 --key 256 " + in, 2},
        {"pack " + out + " --revision 1", 2},
        {"list", 2},
        {"list --format xml " + out, 2},
        {"unpack " + out, 2},
        {"pack " + out + " --revision 1 " + quoted(dir.path() + "missing"), 1},
        {"pack " + out + " --revision 1 " + in, 1}, // clashing names
        {"list " + quoted(dir.path() + "junk.dat"), 1},
        {"unpack " + quoted(dir.path() + "missing.dat") + " " + quoted(dir.path() + "x"), 1},
    };
    for (const auto& [arguments, status] : cases) {
        EXPECT_EQ(runTool(arguments).status, status) << arguments;
    }
}

} // namespace
} // namespace velmira
