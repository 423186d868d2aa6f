/*
 * Tests SaveFolder and chooseSaveFolder. Files written through a folder are stored scrambled by a
 * keystream seeded with 0x3E5B from their first byte, and they read back whole or as a prefix. The
 * tests check that a failed or concurrent write never leaves a torn file or a leftover temporary
 * one, and that links planted where the game names the folder are refused. They also check that
 * repeated failures are traced once per file until a success, and how a folder is chosen among one
 * named by the player, the game's save folder and a per-game folder among the player's data. The
 * helpers scrambled and sample build the expected bytes, and withFileSizeLimit imitates a full
 * disk in a child process.
 */
#include "resource/save_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "resource/keystream.h"
#include "resource/trace.h"
#include "temp_dir.h"

namespace velmira {
namespace {

// A fresh Keystream is made on each call, so the stream always starts at its first byte, as a file
// scrambled from offset 0 does. Because apply XORs, scrambling twice gives the input back.
std::vector<uint8_t> scrambled(std::vector<uint8_t> bytes) {
    Keystream stream(0x3E5B);
    stream.apply(bytes.data(), bytes.size());
    return bytes;
}

// Byte i is (i * 31 + salt) mod 256; with salt 3 the bytes run 3, 34, 65, and so on. Different
// salts give contents of equal length that the tests can still tell apart.
std::vector<uint8_t> sample(size_t size, uint8_t salt) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + salt);
    return bytes;
}

TEST(SaveFolder, WritesScrambledFromTheFirstByteAndReadsBack) {
    test::TempDir dir;
    const SaveFolder folder(dir.path() + "game/save/"); // created with its parents
    const std::vector<uint8_t> data = sample(1500, 3);  // longer than one keystream refill
    ASSERT_TRUE(folder.write("flagdata.000", data));
    EXPECT_EQ(dir.read("game/save/flagdata.000"), scrambled(data));
    EXPECT_TRUE(folder.exists("flagdata.000"));

    std::vector<uint8_t> back;
    ASSERT_TRUE(folder.read("flagdata.000", back));
    EXPECT_EQ(back, data);
    // The limit returns only the first 10 plain bytes; since the stream starts at byte 0, a prefix
    // descrambles without the rest of the file.
    ASSERT_TRUE(folder.read("flagdata.000", back, 10));
    EXPECT_EQ(back, std::vector<uint8_t>(data.begin(), data.begin() + 10));

    // An empty write leaves an empty file that still reads successfully, unlike the removed file
    // at the end, which fails to read.
    ASSERT_TRUE(folder.write("flagdata.000", {}));
    ASSERT_TRUE(folder.read("flagdata.000", back));
    EXPECT_TRUE(back.empty());

    EXPECT_TRUE(folder.remove("flagdata.000"));
    EXPECT_FALSE(folder.exists("flagdata.000"));
    EXPECT_FALSE(folder.remove("flagdata.000"));
    EXPECT_FALSE(folder.read("flagdata.000", back));
}

TEST(SaveFolder, OverwriteStartKeepsTheRestAndNeedsTheFile) {
    test::TempDir dir;
    const SaveFolder folder(dir.path() + "save/");
    // overwriteStart needs an existing file: on a missing one it fails and creates nothing.
    EXPECT_FALSE(folder.overwriteStart("savedata.001", {1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "save/savedata.001"));

    const std::vector<uint8_t> original = sample(900, 7);
    ASSERT_TRUE(folder.write("savedata.001", original));
    const std::vector<uint8_t> head = sample(640, 99);
    // The first 640 of 900 bytes are replaced and bytes 640 to 899 stay, so the whole file must
    // still equal one stream scrambled from byte 0.
    ASSERT_TRUE(folder.overwriteStart("savedata.001", head));
    std::vector<uint8_t> expected = head;
    expected.insert(expected.end(), original.begin() + 640, original.end());
    EXPECT_EQ(dir.read("save/savedata.001"), scrambled(expected));

    const std::vector<uint8_t> longer = sample(1000, 5); // grows the file
    // A head of 1000 bytes is longer than the 900-byte file, so it replaces all of it and the file
    // grows.
    ASSERT_TRUE(folder.overwriteStart("savedata.001", longer));
    std::vector<uint8_t> back;
    ASSERT_TRUE(folder.read("savedata.001", back));
    EXPECT_EQ(back, longer);
}

// Runs body in a child process whose files may grow to limit bytes at most, as on a disk
// that is full. The child starts as the programs do (platform::ignoreFileSizeSignal), so
// a write beyond the limit fails instead of killing it. The child's exit status is
// body's result (0 true, 1 false).
int withFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
    // The limit is set only in the child, so the parent's test run keeps writing freely. The
    // child's copy of body's captures stays valid, and _exit ends it without running the parent's
    // cleanup twice.
    const pid_t child = fork();
    if (child == 0) {
        platform::ignoreFileSizeSignal();
        const rlimit r{limit, limit};
        // Soft and hard limits are both set to limit, so the child cannot raise its own soft limit
        // again.
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, gives -1 and is
    // never mistaken for 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SaveFolder, AFailedWriteLeavesTheOldFileWholeAndNothingBeside) {
    test::TempDir dir;
    const SaveFolder folder(dir.path());
    const std::vector<uint8_t> original = sample(300, 1);
    ASSERT_TRUE(folder.write("savedata.002", original));
    // A full disk: the new content cannot be written.
    EXPECT_EQ(withFileSizeLimit(400, [&] { return folder.write("savedata.002", sample(500, 2)); }),
              1);
    EXPECT_EQ(withFileSizeLimit(
                  400, [&] { return folder.overwriteStart("savedata.002", sample(600, 2)); }),
              1);
    // Neither failed call may touch the old 300 bytes, which stay as first written.
    EXPECT_EQ(dir.read("savedata.002"), scrambled(original));
    size_t files = 0;
    // Only one entry may remain in the folder, the saved file; a second entry would be a temporary
    // file left behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";

    // A folder that cannot be created fails the write.
    dir.write("file", "x");
    // The folder cannot be made because a regular file stands where its parent should be.
    EXPECT_FALSE(SaveFolder(dir.path() + "file/save/").write("a", {1}));
}

TEST(SaveFolder, NeverWritesThroughALinkPlantedInTheFolder) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    dir.write("victim", "precious");
    fs::create_directories(dir.path() + "save");
    // Where an older engine put its temporary file, and the target itself.
    fs::create_symlink(dir.path() + "victim", dir.path() + "save/flagdata.000.tmp");
    fs::create_symlink(dir.path() + "victim", dir.path() + "save/flagdata.001");
    const SaveFolder folder(dir.path() + "save/");
    ASSERT_TRUE(folder.write("flagdata.000", sample(40, 3)));
    ASSERT_TRUE(folder.write("flagdata.001", sample(40, 4)));
    EXPECT_EQ(dir.read("victim"), test::bytesOf("precious"));
    // The link at the target was replaced by the file, not followed.
    EXPECT_FALSE(fs::is_symlink(dir.path() + "save/flagdata.001"));
    EXPECT_EQ(dir.read("save/flagdata.001"), scrambled(sample(40, 4)));
}

TEST(SaveFolder, AFailingFileIsTracedOnceUntilItIsWrittenAgain) {
    test::TempDir dir;
    Trace trace;
    std::vector<std::string> lines;
    // The sink collects each traced line so the test can count them.
    trace.setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    dir.write("file", "a file where the folder should be");
    const SaveFolder folder(dir.path() + "file/save/", &trace);
    // Three failures of the same file give a single line.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(folder.write("flagdata.000", {1}));
    EXPECT_FALSE(folder.write("velmira.cfg", {1}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("save folder: cannot write flagdata.000 (")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("save folder: cannot write velmira.cfg (")) << lines[1];

    std::filesystem::remove(dir.path() + "file");
    // Removing the blocking file lets the folder be made, and this success clears what was told
    // about flagdata.000.
    ASSERT_TRUE(folder.write("flagdata.000", {1}));
    std::filesystem::remove_all(dir.path() + "file");
    dir.write("file", "in the way again");
    EXPECT_FALSE(folder.write("flagdata.000", {2}));
    EXPECT_FALSE(folder.write("velmira.cfg", {2}));
    // flagdata.000 failing again is told anew; velmira.cfg has not succeeded since its line, so it
    // is not told again, and the total is 3.
    EXPECT_EQ(lines.size(), 3u) << "a new failure after a success is told again";
}

TEST(SaveFolder, TheGameCannotRedirectItsSaveFolder) {
    namespace fs = std::filesystem;
    // The returned Trace's sink appends to the caller's vector, so that vector must outlive the
    // trace.
    const auto traced = [](std::vector<std::string>& lines) {
        Trace trace;
        trace.setSink([&lines](std::string_view line) { lines.emplace_back(line); });
        return trace;
    };
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&)> ship; // what the game folder holds
        bool kept;
    };
    const Case cases[] = {
        {"no save folder yet", [](const test::TempDir&) {}, true},
        {"a save folder",
         [](const test::TempDir& d) { fs::create_directories(d.path() + "game/save"); }, true},
        {"a link to a folder outside",
         [](const test::TempDir& d) {
             fs::create_directory_symlink(d.path() + "outside", d.path() + "game/save");
         },
         false},
        {"a link to nowhere",
         [](const test::TempDir& d) {
             fs::create_directory_symlink(d.path() + "nowhere", d.path() + "game/save");
         },
         false},
        {"a file", [](const test::TempDir& d) { d.write("game/save", "x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directories(dir.path() + "game");
        fs::create_directories(dir.path() + "outside");
        // A file waits outside, so a read through any link would succeed; the read below must fail
        // in every case.
        dir.write("outside/flagdata.000", scrambled({7}));
        c.ship(dir);
        std::vector<std::string> lines;
        const Trace trace = traced(lines);
        // An empty second argument means the player named no folder.
        const SaveFolder folder = chooseSaveFolder(dir.path() + "game/", "", trace);
        EXPECT_EQ(folder.keepsFiles(), c.kept);
        std::vector<uint8_t> back;
        EXPECT_FALSE(folder.read("flagdata.000", back)) << "read through the link";
        EXPECT_EQ(folder.write("flagdata.000", {1, 2}), c.kept);
        EXPECT_EQ(folder.write("velmira.cfg", {3}), c.kept);
        EXPECT_EQ(dir.read("outside/flagdata.000"), scrambled({7}));
        EXPECT_FALSE(fs::exists(dir.path() + "outside/velmira.cfg"));
        if (c.kept) {
            EXPECT_EQ(folder.path(), dir.path() + "game/save/");
            // symlink_status is used so that a link to a directory does not count as a directory.
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir.path() + "game/save")));
            EXPECT_EQ(dir.read("game/save/flagdata.000"), scrambled({1, 2}));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("can be written"), std::string::npos) << lines[0];
        } else {
            // When the folder is refused, the one line is written at the choice, and the two
            // writes add none.
            ASSERT_EQ(lines.size(), 1u) << "one line says so, not one per write";
            EXPECT_NE(lines[0].find("runs without saving"), std::string::npos) << lines[0];
        }
    }
}

TEST(SaveFolder, APlayersFolderIsUsedAsItStandsAndTheGamesNeverThroughALink) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    Trace trace;
    fs::create_directories(dir.path() + "game");
    fs::create_directories(dir.path() + "outside");
    fs::create_directory_symlink(dir.path() + "outside", dir.path() + "saves");
    // Named by the player (--save-dir), a link is the player's business.
    const SaveFolder named = chooseSaveFolder(dir.path() + "game/", dir.path() + "saves", trace);
    ASSERT_TRUE(named.write("flagdata.000", {1}));
    EXPECT_EQ(dir.read("outside/flagdata.000"), scrambled({1}));

    // The game's folder was fine at start-up and became a link later: refused all the same.
    const SaveFolder game = chooseSaveFolder(dir.path() + "game/", "", trace);
    ASSERT_TRUE(game.keepsFiles());
    ASSERT_TRUE(game.write("flagdata.001", {2}));
    // After the choice, game/save is moved aside and a link is put in its place.
    fs::rename(dir.path() + "game/save", dir.path() + "game/old");
    fs::create_directory_symlink(dir.path() + "outside", dir.path() + "game/save");
    dir.write("outside/.flagdata.000.4242-0123456789abcdef.tmp", "left by a crash");
    // The temporary file is dated an hour back so that it counts as stale.
    std::filesystem::last_write_time(dir.path() + "outside/.flagdata.000.4242-0123456789abcdef.tmp",
                                     fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_FALSE(game.write("flagdata.001", {3}));
    EXPECT_FALSE(game.exists("flagdata.000"));
    EXPECT_FALSE(game.remove("flagdata.000"));
    // The game's folder, now a link, is not cleaned through, while the player's folder, which
    // reaches the same place, removes the one stale file.
    EXPECT_EQ(game.removeStaleTemporaryFiles(), 0u);
    EXPECT_EQ(named.removeStaleTemporaryFiles(), 1u);
    EXPECT_EQ(dir.read("outside/flagdata.000"), scrambled({1}));
    EXPECT_FALSE(fs::exists(dir.path() + "outside/flagdata.001"));
}

TEST(SaveFolder, AGameFolderThatCannotBeWrittenSavesAmongThePlayersData) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir.path() + "game");
    const std::string user = dir.path() + "home/.local/share/velmira/"; // made on writing
    struct Case {
        const char* what;
        std::string gameFolder, named, userFolder;
        std::string path;   // the folder chosen
        const char* reason; // in the trace line
    };
    // A named folder gets a trailing slash. When the game folder is gone, the per-game folder
    // under the user folder is used. With no user folder either, the game's own save folder is
    // kept and the trace says saves will fail.
    const std::vector<Case> cases = {
        {"named", dir.path() + "game/", dir.path() + "mine", user, dir.path() + "mine/",
         "named by --save-dir"},
        {"writable game", dir.path() + "game/", "", user, dir.path() + "game/save/",
         "the game's folder can be written"},
        // A folder that is not there cannot be written, whoever runs the test.
        {"game folder gone", dir.path() + "gone/", "", user, user + "Lamp_house/",
         "the game's folder cannot be written"},
        {"no home", dir.path() + "gone/", "", "", dir.path() + "gone/save/", "saves will fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        Trace trace;
        trace.setSink([&lines](std::string_view text) { lines.emplace_back(text); });
        const SaveFolder folder = chooseSaveFolder(c.gameFolder, c.named, trace, c.userFolder,
                                                   saveFolderName("Lamp/house", "t"));
        EXPECT_EQ(folder.path(), c.path);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        // Each choice traces exactly one line, giving both the reason and the chosen path.
        EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
    }
    // quiet has no sink and must outlive the folders, which keep a pointer to it.
    const Trace quiet; // the folders keep a pointer to it
    const SaveFolder chosen =
        chooseSaveFolder(dir.path() + "gone/", "", quiet, user, saveFolderName("", "Lamp"));
    // The user folder does not exist yet; the first write creates it with its parents.
    ASSERT_TRUE(chosen.write("flagdata.000", {5}));
    EXPECT_EQ(dir.read("home/.local/share/velmira/Lamp/flagdata.000"), scrambled({5}));

    // The game names the folder, so a link planted there is not written through.
    fs::create_directories(dir.path() + "outside");
    fs::create_directory_symlink(dir.path() + "outside", user + "Linked");
    const SaveFolder linked =
        chooseSaveFolder(dir.path() + "gone/", "", quiet, user, saveFolderName("Linked", ""));
    // The link stands where the game names its folder, so the write is refused and "outside" stays
    // empty.
    EXPECT_FALSE(linked.write("flagdata.000", {6}));
    EXPECT_TRUE(fs::is_empty(dir.path() + "outside"));
    EXPECT_FALSE(fs::exists(dir.path() + "game/save")) << "the choice wrote nothing";

    if (::geteuid() != 0) { // root writes any folder: only others see a read-only one
        // The game folder is made unwritable, so the choice falls back to the user folder.
        fs::permissions(dir.path() + "game", fs::perms::owner_write, fs::perm_options::remove);
        const SaveFolder readOnly = chooseSaveFolder(dir.path() + "game/", "", quiet, user, "Lamp");
        EXPECT_EQ(readOnly.path(), user + "Lamp/");
        // Write permission is restored so the temporary directory can be emptied afterwards.
        fs::permissions(dir.path() + "game", fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST(SaveFolder, AGamesNameBecomesOneFileName) {
    // Slashes, backslashes and tabs become "_", ".." gets a leading "_", an empty ID falls back to
    // the title, Shift-JIS becomes UTF-8, and names are cut to 200 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"velmira.sample", "velmira.sample"},
        {"a/b\\c", "a_b_c"},
        {"..", "_.."},
        {"", "title"}, // no ID: the title
        {"tab\there", "tab_here"},
        {"\x93\x94\x91\xe4", "灯台"}, // Shift-JIS becomes UTF-8
        {std::string(300, 'x'), std::string(200, 'x')},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(saveFolderName(id, "title"), name) << id;
    EXPECT_EQ(saveFolderName("", "\x93\x94\x91\xe4"), "灯台");
    EXPECT_EQ(saveFolderName("", ""), "_");
    // 200 bytes would end inside the third byte of a character: the cut comes before it.
    std::string japanese;
    // 80 two-byte characters make 160 bytes, but 240 in UTF-8. 200 / 3 leaves 66 whole characters,
    // or 198 bytes, and the partial character is dropped.
    for (int i = 0; i < 80; ++i)
        japanese += "\x93\x94";
    EXPECT_EQ(saveFolderName(japanese, ""), [] {
        std::string s;
        for (int i = 0; i < 66; ++i)
            s += "灯";
        return s;
    }());
}

TEST(SaveFolder, TwoWritersAtOnceNeverLeaveATornFile) {
    test::TempDir dir;
    const SaveFolder folder(dir.path());
    const std::vector<uint8_t> a = sample(4000, 1), b = sample(4000, 2);
    ASSERT_TRUE(folder.write("flagdata.000", a));
    std::atomic<bool> stop{false};
    // Each writer replaces the file with its own content until stop is set, and every write must
    // succeed.
    auto writer = [&](const std::vector<uint8_t>& content) {
        while (!stop.load())
            EXPECT_TRUE(folder.write("flagdata.000", content));
    };
    std::thread first(writer, std::cref(a)), second(writer, std::cref(b));
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> seen;
        ASSERT_TRUE(folder.read("flagdata.000", seen));
        // Each read must see all of a or all of b, never a mix or a shorter file.
        ASSERT_TRUE(seen == a || seen == b) << "read " << seen.size() << " bytes of neither";
    }
    // Both threads are stopped and joined before a and b, which they hold by reference, go out of
    // scope.
    stop = true;
    first.join();
    second.join();
}

} // namespace
} // namespace velmira
