// Prints the preferences a save folder's "velmira.cfg" holds, one "NAME VALUE" line each
// (the names the settings dialog's controls have), for the real-window tests to check
// what the dialog saved. Exit 1 when the folder has no such file.
//
// usage: prefs_probe SAVE_DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "resource/preferences.h"
#include "resource/save_folder.h"

int main(int argc, char** argv) {
    using namespace velmira;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SAVE_DIR\n", argv[0]);
        return 2;
    }
    if (!std::filesystem::is_regular_file(std::filesystem::path(argv[1]) / kPreferencesFile)) {
        std::fprintf(stderr, "prefs_probe: no %s in %s\n", kPreferencesFile, argv[1]);
        return 1;
    }
    UserPreferences p;
    p.load(SaveFolder(argv[1]));
    const auto print = [](const char* name, int value) { std::printf("%s %d\n", name, value); };
    print("textSpeedUnread", p.textSpeedUnread);
    print("textSpeedRead", p.textSpeedRead);
    print("autoSpeed", p.autoSpeed);
    print("font", p.font);
    print("bgmOn", p.bgmOn);
    print("bgmVolume", p.bgmVolume);
    print("voiceVolume", p.voiceVolume);
    print("seVolume", p.seVolume);
    print("envVolume", p.envVolume);
    print("fullScreen", p.fullScreen);
    print("skipAll", p.skipAll);
    print("bossKeyMode", p.bossKeyMode);
    for (int i = 0; i < kButtonActionCount; ++i)
        std::printf("buttonActions[%d] %d\n", i, p.buttonActions[i]);
    return 0;
}
