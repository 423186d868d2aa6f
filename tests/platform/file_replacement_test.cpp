// A file written piece by piece replaces its target only when committed; what a crash
// left of a replacement is swept away at the next start.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "resource/temp_dir.h"

namespace velmira::platform {
namespace {

// Counts the direct entries of folder, hidden ones included, so a dot-led temporary file is
// counted; subfolders are not descended into.
size_t entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

// The written bytes are "..llo world" (11 bytes), and the rewrite at 0 makes them "hello world". A
// rewrite of 2 bytes at 10 would end at 12, past the end, so it is refused.
TEST(FileReplacement, TheTargetChangesOnlyAtCommit) {
    test::TempDir dir;
    const std::string path = dir.path() + "take.wav";
    dir.write("take.wav", std::string("old"));
    {
        FileReplacement file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.append(test::bytesOf("..llo")));
        ASSERT_TRUE(file.append(test::bytesOf(" world")));
        ASSERT_TRUE(file.overwrite(0, test::bytesOf("he")));
        EXPECT_FALSE(file.overwrite(10, test::bytesOf("xy"))) << "past the end";
        EXPECT_TRUE(file.isOpen()) << "a refused rewrite changes nothing";
        EXPECT_EQ(dir.read("take.wav"), test::bytesOf("old"));
        EXPECT_EQ(entries(dir.path()), 2u); // the target and the temporary file beside it
    }
    // Not committed: the temporary file is gone, the target untouched.
    EXPECT_EQ(dir.read("take.wav"), test::bytesOf("old"));
    // Leaving the scope without commit drops the temporary file and keeps the target as it was.
    EXPECT_EQ(entries(dir.path()), 1u);

    FileReplacement file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.append(test::bytesOf("..llo")));
    ASSERT_TRUE(file.overwrite(0, test::bytesOf("he")));
    // A rewrite inside the written bytes does not grow the file: "..llo" becomes "hello", still 5
    // bytes.
    EXPECT_EQ(file.size(), 5u);
    EXPECT_EQ(dir.read("take.wav"), test::bytesOf("old"));
    std::string error;
    ASSERT_TRUE(file.commit(&error)) << error;
    // Commit puts the written bytes in place of the target and closes, so a second commit on the
    // same object fails.
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(dir.read("take.wav"), test::bytesOf("hello"));
    EXPECT_EQ(entries(dir.path()), 1u);

    // Opening fails when the parent folder does not exist, and when the path names a folder.
    EXPECT_FALSE(file.open(dir.path() + "missing/take.wav", &error));
    EXPECT_FALSE(file.open(dir.path(), &error)) << "a folder is no file name";
    EXPECT_FALSE(file.commit(&error));
}

// Sets the time path (not what a link there names) was last changed, seconds from now.
void setChangedAt(const std::string& path, int seconds) {
    // times[0] is the access time and times[1] the change time; both are set to the same shifted
    // instant.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    // AT_SYMLINK_NOFOLLOW dates a link itself, so a link case gets its own age and the file it
    // points to keeps its own.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(StaleTemporaryFiles, OnlyTheEnginesOwnFromBeforeTheRunAreRemoved) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    dir.write("victim", "precious");
    // Removed names, as the cases show, start with a dot and end in a pid, a dash, sixteen
    // lowercase hex digits and ".tmp". Each kept case differs from them in one trait: case, digit
    // count, leading dot, suffix, age, owner or kind.
    const std::string hex = "0123456789abcdef";
    // A file that carries this process's pid is still being written, so it is kept even when old.
    const std::string mine = std::to_string(::getpid());
    enum class Kind { File, Link, Folder };
    struct Case {
        std::string name;
        Kind kind;
        int changedAt; // seconds from now
        bool removed;
    };
    const Case cases[] = {
        {".flagdata.000.4242-" + hex + ".tmp", Kind::File, -3600, true},
        {".savedata.001.7-fedcba9876543210.tmp", Kind::File, -60, true},
        {".a.b.1.99-0000000000000000.tmp", Kind::File, -60, true}, // dots and digits in the name
        {".velmira.cfg.4243-" + hex + ".tmp", Kind::File, 3600, false}, // newer than the run
        {".flagdata.001." + mine + "-" + hex + ".tmp", Kind::File, -60, false}, // this process's
        {"flagdata.000.4242-" + hex + ".tmp", Kind::File, -60, false},
        {".flagdata.000.4242-0123456789ABCDEF.tmp", Kind::File, -60, false},
        {".flagdata.000.4242-" + hex.substr(1) + ".tmp", Kind::File, -60, false},
        {".flagdata.000-" + hex + ".tmp", Kind::File, -60, false},
        {"..4242-" + hex + ".tmp", Kind::File, -60, false},
        {".flagdata.000.4242-" + hex + ".tmp.bak", Kind::File, -60, false},
        {"flagdata.000.tmp", Kind::File, -60, false},
        {"savedata.001", Kind::File, -60, false},
        {".victim.4242-" + hex + ".tmp", Kind::Link, -60, false},
        {".folder.4242-" + hex + ".tmp", Kind::Folder, -60, false},
    };
    // Sums the removed flags, so the sweep's return value can be checked against the count of
    // cases expected to go.
    size_t expected = 0;
    for (const Case& c : cases) {
        const std::string path = dir.path() + "save/" + c.name;
        if (c.kind == Kind::File) dir.write("save/" + c.name, "x");
        if (c.kind == Kind::Link) fs::create_symlink(dir.path() + "victim", path);
        if (c.kind == Kind::Folder) fs::create_directories(path);
        setChangedAt(path, c.changedAt);
        expected += c.removed;
    }
    // The target is dated as old as the link, so only the entry kind can keep the link, and the
    // target's contents must survive.
    setChangedAt(dir.path() + "victim", -60);
    // The second argument lists the subfolders under the root that are swept; the result is the
    // count removed.
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), {"save"}), expected);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() + "save/" + c.name)), !c.removed)
            << c.name;
    EXPECT_EQ(dir.read("victim"), test::bytesOf("precious"));

    // A folder that is a link, or missing, is not looked into.
    dir.write("real/.flagdata.000.4242-" + hex + ".tmp", "x");
    setChangedAt(dir.path() + "real/.flagdata.000.4242-" + hex + ".tmp", -60);
    fs::create_symlink(dir.path() + "real", dir.path() + "link");
    // A link to a folder is not followed, so the old file behind it stays.
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), {"link"}), 0u);
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), {"missing"}), 0u);
    // With no list, the given folder itself is swept, and the same file is then removed.
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path() + "real/"), 1u);
}

TEST(StaleTemporaryFiles, WhatAReplacementLeftIsRemovedByTheNextProcess) {
    test::TempDir dir;
    dir.write("take.wav", std::string("old"));
    FileReplacement file;
    ASSERT_TRUE(file.open(dir.path() + "take.wav"));
    ASSERT_TRUE(file.append(test::bytesOf("new")));
    std::optional<std::string> temporary;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename() != "take.wav") temporary = entry.path().string();
    ASSERT_TRUE(temporary);
    // Backdated so that its age cannot be what keeps it in the first sweep.
    setChangedAt(*temporary, -60);
    // This process is still writing it.
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 0u);
    // Another process (a game started after a crash) takes it away.
    const pid_t child = ::fork();
    // The child has another pid, so the file is no longer its own. _exit skips the parent's exit
    // handlers and reports through the status whether exactly one file was removed.
    if (child == 0) _exit(removeStaleTemporaryFiles(dir.path()) == 1 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(*temporary));
    // Removing an uncommitted temporary file leaves the target untouched.
    EXPECT_EQ(dir.read("take.wav"), test::bytesOf("old"));
}

} // namespace
} // namespace velmira::platform
