// What the whole engine writes to its save folder, and when: flag files only when a
// value changed and a few times a second, at once when a page waits for the player; a
// failing folder said once; what a crash left swept away at start-up.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/engine.h"
#include "resource/byte_order.h"
#include "resource/save_folder.h"
#include "script/flag_store.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using test::bytes;
using test::gameText;
using test::TempGame;

// A game whose global flag 0 is "count".
void addStart(const TempGame& game, std::string_view startUtf8) {
    test::addGame(
        game, startUtf8,
        test::GameSetup().title("t").size(320, 200).config("[Define.Flag]\nG000=count\n"));
}

// The value of the global "count" as its file holds it; -1 when there is no file.
int32_t countOnDisk(const TempGame& game) {
    std::vector<uint8_t> file;
    if (!SaveFolder(game.saveFolder()).read(kGlobalFlagFile, file) || file.size() < 4) return -1;
    return static_cast<int32_t>(readLe32(file.data()));
}

// Counts the replacements of files in a folder by the temporary files they create, each
// under a name of its own (inotify would merge repeated events of one name).
class Replacements {
  public:
    explicit Replacements(const std::string& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_CREATE), 0);
    }
    ~Replacements() { ::close(fd_); }

    int of(const std::string& name) {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "more than the queue holds";
                if (event->len > 0) created_.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return static_cast<int>(std::count_if(created_.begin(), created_.end(), [&](auto& file) {
            return file.starts_with("." + name + ".") && file.ends_with(".tmp");
        }));
    }

  private:
    int fd_;
    std::vector<std::string> created_;
};

TEST(SaveWrites, AGlobalAssignedEveryMillisecondIsWrittenAFewTimesASecond) {
    TempGame game;
    addStart(game, "#top\n?count=count+1\n.wait 1\n.GOTO top\n");
    std::filesystem::create_directories(game.saveFolder());
    Replacements replacements(game.saveFolder());
    constexpr uint32_t kSeconds = 10;
    test::HeadlessEngine run(game, {}, kSeconds * 1000);
    ASSERT_EQ(run.engine.run(), Engine::Ending::Quit);
    const int written = replacements.of(kGlobalFlagFile);
    // At most every 250 ms of play, and once more at shutdown.
    EXPECT_LE(written, static_cast<int>(4 * kSeconds + 1));
    EXPECT_GE(written, static_cast<int>(3 * kSeconds));
    // Shutdown wrote the last value: one assignment a millisecond.
    EXPECT_GT(countOnDisk(game), static_cast<int32_t>(kSeconds * 1000 / 2));
    EXPECT_EQ(replacements.of(kRecordFlagFile), 0);
}

TEST(SaveWrites, APageWaitingForThePlayerFindsItsValuesOnTheDisk) {
    TempGame game;
    // The first value goes out at the wait's first turn; the second would wait 250 ms.
    addStart(game, "?count=1\n.wait 20\n?count=2\nあ。\n\n");
    test::HeadlessEngine run(game, test::timeline("1000 close\n"), 2000);
    std::vector<int32_t> seen;
    uint32_t revealedAt = 0;
    run.events.onPage = [&](const PageEvent& page) {
        if (page.kind != PageEvent::Kind::Revealed) return;
        revealedAt = run.platform.clock().now();
        seen.push_back(countOnDisk(game));
    };
    ASSERT_EQ(run.engine.run(), Engine::Ending::Quit);
    ASSERT_GT(revealedAt, 20u);
    ASSERT_LT(revealedAt, 250u) << "the page came too late to tell";
    EXPECT_EQ(seen, std::vector<int32_t>{2});
}

TEST(SaveWrites, AFolderThatCannotBeWrittenIsToldOnce) {
    TempGame game;
    addStart(game, "#top\n?count=count+1\n.wait 1\n.GOTO top\n");
    game.writeFile("blocked", "a file where the save folder should be");
    platform::HeadlessPlatform platform(platform::HeadlessOptions{{}, 3000});
    Trace trace;
    std::vector<std::string> lines;
    trace.setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    EngineObserver nobody;
    Engine engine(platform,
                  EnginePaths{game.dataFolder(), game.dir() + "blocked/save/", game.dir()}, trace,
                  nobody);
    ASSERT_EQ(engine.run(), Engine::Ending::Quit);
    // Only its first failure is told (the archives of this small game have lines of their own).
    const auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("save folder: cannot write flagdata.000");
    });
    EXPECT_EQ(told, 1);
}

TEST(SaveWrites, WhatACrashLeftIsSweptAwayAtStartUp) {
    namespace fs = std::filesystem;
    TempGame game;
    addStart(game, "?count=3\n");
    const std::string stale = ".flagdata.000.4242-0123456789abcdef.tmp";
    for (const char* name : {stale.c_str(), "notes.txt"}) {
        game.writeFile("save/" + std::string(name), "x");
        fs::last_write_time(game.saveFolder() + name,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    test::HeadlessEngine run(game, {}, 100);
    run.engine.run();
    EXPECT_FALSE(fs::exists(game.saveFolder() + stale));
    EXPECT_TRUE(fs::exists(game.saveFolder() + "notes.txt"));
    EXPECT_EQ(countOnDisk(game), 3);
}

} // namespace
} // namespace velmira
