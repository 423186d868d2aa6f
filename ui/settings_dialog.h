// The settings dialog's behaviour, apart from any toolkit: it builds the form of three
// pages - "基本設定", "入力設定", "バージョン情報" - from the player's preferences, the
// machine's facts, the pad and the sound output, handles what the player does while it is
// open, and on OK reads the form back into the preferences and saves them. The view (a
// platform::FormDialog) only shows the form.
//
// Every control is named after the preference it edits ("textSpeedUnread", "bgmVolume",
// "bgmOn", "skipAll", "bossKeyMode", ...), "buttonActions[N]" for the row of input N
// (ButtonInput), and the buttons "playBgm", "playVoice", "playSe", "playEnv" and "copy";
// a radio's or list's value is the value stored. The version page's pad row is the label
// "padStatus".
//
// While the dialog is open the sound channels follow the form: a volume slider or an
// on/off box acts on its channel at once (the box also enables its slider), the BGM and
// ambient "再生" buttons loop the music or ambient sound that was playing when the
// dialog opened ("sample.ogg" when none was) and toggle their caption to "停止", the
// voice and effect buttons play "sample.ogg" once. Once a second the pad is read again and
// its rows and status follow a change of its button count. When it closes, however it
// closes, the music and ambient sound the game had are restored and the channels take
// the preferences again; only OK changes the preferences and writes "velmira.cfg".
//
// The form's texts are UTF-8; its strings are written here as UTF-8 literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "audio/sound_channels.h"
#include "platform/clipboard.h"
#include "platform/form_dialog.h"
#include "platform/host_facts.h"
#include "platform/pad.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "ui/version_report.h"

namespace velmira {

class SettingsDialog final : public platform::FormHandler {
  public:
    // version: the report's facts (its pad count is read here, from pad). pad and
    // clipboard may be null (no pad; the copy button disabled). A failed write of the
    // preferences goes to the trace.
    SettingsDialog(UserPreferences& preferences, const SaveFolder& saveFolder, SoundChannels& sound,
                   platform::Pad* pad, platform::Clipboard* clipboard, VersionFacts version,
                   const Trace& trace);

    // The form as the preferences stand now.
    platform::Form form() const;

    // Shows the form through the view until it closes; on OK the preferences take the
    // form and are saved. Afterwards the sound is the game's again.
    platform::FormResult run(platform::FormDialog& view);

    // OK's read-back: every control into its preference (the sound group only while it
    // is enabled, that is while there is sound).
    void readBack(const platform::Form& form);
    // Back to the game's music and ambient sound, the channels as the preferences say.
    void restoreSound();

    // FormHandler
    void changed(platform::Form& form, std::string_view name, int32_t value) override;
    void pressed(platform::Form& form, std::string_view name) override;
    void tick(platform::Form& form) override;

    // The version report's clipboard text, as the copy button puts it there.
    std::string reportText() const { return versionReportText(version_); }

  private:
    // Buttons of pad 0 now; 0 when none is plugged in.
    int32_t readPadButtons() const;
    // The pad rows' and status' look for the pad's button count.
    static void showPad(platform::Form& form, int32_t buttons);

    UserPreferences& preferences_;
    const SaveFolder& saveFolder_;
    SoundChannels& sound_;
    platform::Pad* pad_;
    platform::Clipboard* clipboard_;
    VersionFacts version_;
    const Trace& trace_;
    // What played when the dialog opened: the sound test loops it, and it comes back.
    SoundState soundAtOpen_;
};

} // namespace velmira
