// Reads arbitrary bytes as the player's "velmira.cfg" (scrambled as the save folder keeps
// it), then hands the preferences to what reads them: the settings dialog builds its form
// and reads it back, the typing and auto-advance delays, the volume law and the input
// assignments. Every slider must show a value within its ends, a value read back must be
// one its control may hold, and none of the arithmetic may overflow.
//
// Input: the file's bytes after descrambling (the target stores them scrambled, as the
// save folder keeps them). A file shorter than one record leaves the defaults.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound_channels.h"
#include "audio/sound_device.h"
#include "platform/headless/headless_platform.h"
#include "resource/archive.h"
#include "resource/keystream.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "tests/fuzz/scratch_folder.h"
#include "ui/message_display.h"
#include "ui/settings_dialog.h"

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    static const std::string folder = fuzz::scratchFolder("velmira-fuzz-prefs");
    static const SaveFolder saves(folder);
    static Trace trace;
    static ArchiveIndex archives("/nonexistent/", trace);
    static platform::HeadlessPlatform platform;
    static UserPreferences preferences;
    static SoundDevice device(platform.audioOutput());
    static SoundChannels* sound = [] {
        device.open();
        return new SoundChannels(&device, archives, preferences, platform.clock(),
                                 platform.threads());
    }();

    // The file as the save folder keeps it (written plainly: a fuzzer has no use for the
    // safe replacement, which syncs the disk).
    std::vector<uint8_t> stored(data, data + size);
    Keystream(Keystream::kSaveFolderSeed).apply(stored.data(), stored.size());
    std::ofstream(folder + kPreferencesFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(stored.data()),
               static_cast<std::streamsize>(stored.size()));
    preferences.load(saves);

    // What the engine computes from them.
    for (const int32_t speed : {preferences.textSpeedUnread, preferences.textSpeedRead})
        if (millisecondsPerTextUnit(speed) < 0) std::abort();
    if (autoAdvanceDelay(preferences.autoSpeed) < 0) std::abort();
    for (const int32_t volume : {preferences.seVolume, preferences.voiceVolume,
                                 preferences.envVolume, preferences.bgmVolume}) {
        const int32_t attenuation = volumeToAttenuation(volume);
        if (attenuation > 0 || attenuation < -10000) std::abort();
    }
    sound->applyPreferences();

    // The dialog shows them and OK reads them back.
    SettingsDialog dialog(preferences, saves, *sound, nullptr, nullptr, VersionFacts{}, trace);
    const platform::Form form = dialog.form();
    for (const platform::FormPage& page : form.pages)
        for (const platform::FormGroup& group : page.groups)
            for (const platform::FormControl& c : group.controls)
                if (c.kind == platform::FormControlKind::Slider &&
                    (c.value < c.minimum || c.value > c.maximum))
                    std::abort();
    dialog.readBack(form);
    // What OK stored is what the form showed.
    const platform::Form again = dialog.form();
    if (!(again == form)) std::abort();
    return 0;
}
