// What sounds cost a headless run: every effect, voice and ambient sound is held once,
// and the silence of a file that claims a length it does not hold costs nothing. The
// program's peak memory is read from the kernel's account of the child (wait4).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "audio/sound_device.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "support/wav_file.h"

extern char** environ;

namespace velmira::test {
namespace {

// The sanitizers' shadow memory and quarantine are in every figure of such a build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct MeasuredRun {
    int status = -1;    // exit status; -1 when the program did not exit normally
    long peakKib = 0;   // the largest resident set it had, in KiB
    std::string output; // standard output and error
};

// Runs velmira with args, its output going to outputFile, and waits for that one child.
MeasuredRun runVelmiraMeasured(const std::vector<std::string>& args,
                               const std::string& outputFile) {
    std::vector<std::string> words = {VELMIRA_BINARY_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    MeasuredRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKib = usage.ru_maxrss;
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

TEST(SoundMemory, SoundsWhoseLengthIsFakedStayUnder80MB) {
    // Four seconds of stereo sound whose last page claims the largest buffer there is:
    // 64 MiB of PCM, almost all of it silence. Played as effect, voice and ambient sound.
    OggTone tone;
    tone.channels = 2;
    tone.frames = 4 * 44100;
    tone.noise = 0.1;
    const std::vector<uint8_t> faked =
        withFakedLength(encodeOggTone(tone), SoundBuffer::kMaxBytes / 4);
    ASSERT_LT(faked.size(), 100000u);

    TempGame game;
    auto members = TempGame::config(
        "[System.Info]\nTitle=Sound\n[.Setting]\nScreenWidth=320\nScreenHeight=240\n");
    members.push_back({"script\\start.txt",
                       bytes(gameText(".voice \\v\n.env long.ogg\n.se long.ogg\n"
                                      ".voice long.ogg\n.wait 100000\n")),
                       1});
    members.push_back({"se\\long.ogg", faked, 1});
    members.push_back({"env\\long.ogg", faked, 1});
    members.push_back({"voice\\v\\long.ogg", faked, 1});
    ASSERT_TRUE(game.addArchive("system.dat", 1, members));
    game.writeFile("timeline.txt", "2000 close\n");

    const MeasuredRun run =
        runVelmiraMeasured({"--headless", "--trace", "--timeline", game.dir() + "timeline.txt",
                            "--audio-out", game.dir() + "run.wav", game.dir()},
                           game.dir() + "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("再生できません"), std::string::npos) << run.output;
    if (!kSanitized) {
        EXPECT_LT(run.peakKib * 1024, 80'000'000) << "peak " << run.peakKib << " KiB";
    }

    // The three sounds did play, summed: in the first second they are loud.
    WavFile wav;
    ASSERT_TRUE(readWav(game.dir() + "run.wav", wav));
    ASSERT_GE(wav.frames(), 44100u);
    int32_t peak = 0;
    for (size_t f = 0; f < 44100; ++f)
        peak = std::max(peak, std::abs(int32_t{wav.left(f)}));
    EXPECT_GT(peak, 8000);
}

} // namespace
} // namespace velmira::test
