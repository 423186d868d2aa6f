// The settings dialog's model: the form it builds from the preferences and the machine,
// what it does while the player uses it (live sound, the sound test, the pad, the copy
// button), and OK's read-back and save, with real sound channels on the headless output.
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/headless/headless_platform.h"
#include "resource/archive.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "ui/actions.h"

namespace velmira {
namespace {

using platform::Form;
using platform::FormControl;
using platform::FormControlKind;
using platform::FormHandler;
using platform::FormResult;

// A view that does what the test says while the form is open.
class DrivenView final : public platform::FormDialog {
  public:
    // The test sets this before each run; the dialog's run hands its form and handler to it, so
    // whatever the function changes and returns is what the dialog sees the player do and how the
    // form closed. An empty std::function throws std::bad_function_call when called, so it must be
    // set first.
    std::function<FormResult(Form&, FormHandler&)> player;
    FormResult run(Form& form, FormHandler& handler) override { return player(form, handler); }
};

// One second of mono sound: 22050 frames at 22050 Hz.
test::OggTone second() {
    test::OggTone t;
    t.channels = 1;
    t.rate = 22050;
    t.frames = 22050;
    return t;
}

// The same encoded tone under six names: a sample.ogg in each of bgm, env, se and voice for the
// sound test's buttons, plus theme.ogg and rain.ogg for music and ambient sound the game itself
// plays before the dialog opens.
std::vector<ArchiveMember> sounds() {
    const std::vector<uint8_t> tone = test::encodeOggTone(second());
    return {{"bgm\\sample.ogg", tone}, {"bgm\\theme.ogg", tone}, {"env\\sample.ogg", tone},
            {"env\\rain.ogg", tone},   {"se\\sample.ogg", tone}, {"voice\\sample.ogg", tone}};
}

class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The archive has to exist before mountAll, and the device has to be open before the
        // channels take the preferences. With twelve function keys, every F-key row of the form
        // starts enabled.
        ASSERT_TRUE(game_.addArchive("sound.dat", 1, sounds()));
        archives_.setDataFolder(game_.dataFolder());
        ASSERT_TRUE(archives_.mountAll());
        ASSERT_TRUE(device_.open());
        channels_.applyPreferences();
        facts_.system.functionKeyCount = 12;
    }

    // Builds the dialog on the fixture's own preferences, save folder, pad, clipboard, facts and
    // trace, so a test reads the dialog's effects straight from those members; only the sound
    // channels can be swapped.
    SettingsDialog dialog(SoundChannels& channels) {
        return SettingsDialog(preferences_, saves_, channels, platform_.pad(), &clipboard_, facts_,
                              trace_);
    }
    SettingsDialog dialog() { return dialog(channels_); }

    // Runs the dialog with the player's doings; how it closed.
    FormResult run(SettingsDialog& d, std::function<FormResult(Form&, FormHandler&)> player) {
        // The player is stored on the view first, because the dialog's run calls it from inside
        // the view's run.
        view_.player = std::move(player);
        return d.run(view_);
    }

    // Members are built in this order and later ones use earlier ones: saves_ needs game_'s
    // folder, clipboard_ and device_ need platform_, and channels_ needs device_, archives_ and
    // preferences_.
    test::TempGame game_;
    Trace trace_;
    // The folder given here is replaced in SetUp by the game's data folder before anything is
    // mounted.
    ArchiveIndex archives_{"/nonexistent/", trace_};
    UserPreferences preferences_;
    SaveFolder saves_{game_.saveFolder()};
    platform::HeadlessPlatform platform_;
    platform::HeadlessClipboard clipboard_{platform_.log()};
    SoundDevice device_{platform_.audioOutput()};
    SoundChannels channels_{&device_, archives_, preferences_, platform_.clock(),
                            platform_.threads()};
    VersionFacts facts_;
    DrivenView view_;
};

// What "velmira.cfg" holds now (the defaults when there is none).
UserPreferences saved(const SaveFolder& folder) {
    // load's result is ignored, so when there is no file the defaults of a fresh UserPreferences
    // come back.
    UserPreferences p;
    p.load(folder);
    return p;
}

TEST_F(SettingsDialogTest, SpaceBarsDefaultShowsAdvanceAndOkStoresIt) {
    // Space is stored as OK, yet the form shows it as advance; OK with no other change must store
    // advance and move nothing else.
    ASSERT_EQ(preferences_.buttonActions[kInputSpace], kActionOk);
    SettingsDialog d = dialog();
    const Form form = d.form();
    // Row 4 is the space bar; its three options begin with advance.
    const FormControl* space = findControl(form, "buttonActions[4]");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->label, "スペース");
    EXPECT_EQ(space->value, kActionAdvance);
    ASSERT_EQ(space->options.size(), 3u);
    EXPECT_EQ(space->options[0].text, "文章送り");
    // Assignments in their row's list show as they are.
    EXPECT_EQ(findControl(form, "buttonActions[1]")->value, kActionConfig);
    EXPECT_EQ(findControl(form, "buttonActions[17]")->value, kActionOk);

    // There is no file yet, so the file compared below can only have been written by OK.
    EXPECT_FALSE(saves_.exists(kPreferencesFile));
    EXPECT_EQ(run(d, [](Form&, FormHandler&) { return FormResult::Ok; }), FormResult::Ok);
    EXPECT_EQ(preferences_.buttonActions[kInputSpace], kActionAdvance);
    UserPreferences expected;
    expected.buttonActions[kInputSpace] = kActionAdvance;
    EXPECT_EQ(preferences_.toBytes(), expected.toBytes()); // nothing else moved
    EXPECT_EQ(saved(saves_).toBytes(), expected.toBytes());
}

TEST_F(SettingsDialogTest, OkReadsEveryKindOfControlBack) {
    SettingsDialog d = dialog();
    // Each change is made the way a view makes it: the control's value is set and the handler is
    // told, by name, with the new value.
    run(d, [](Form& form, FormHandler& handler) {
        const std::pair<const char*, int32_t> changes[] = {{"textSpeedUnread", 4},
                                                           {"autoSpeed", 10},
                                                           {"font", 2},
                                                           {"textShadow", 0},
                                                           {"bgmVolume", 80},
                                                           {"envOn", 0},
                                                           {"stopVoiceOnPage", 0},
                                                           {"titlePlayTime", 1},
                                                           {"skipAll", 1},
                                                           {"bossKeyMode", 2},
                                                           {"buttonActions[0]", kActionHistory},
                                                           {"buttonActions[16]", kActionBossKey}};
        for (const auto& [name, value] : changes) {
            findControl(form, name)->value = value;
            handler.changed(form, name, value);
        }
        return FormResult::Ok;
    });
    const UserPreferences s = saved(saves_);
    // Every check runs twice, on the preferences in memory and on those read back from the file.
    // textSpeedUnread is changed while textSpeedRead is not, so the two stay apart.
    for (const UserPreferences* p : {static_cast<const UserPreferences*>(&preferences_), &s}) {
        EXPECT_EQ(p->textSpeedUnread, 4);
        EXPECT_EQ(p->textSpeedRead, 2);
        EXPECT_EQ(p->autoSpeed, 10);
        EXPECT_EQ(p->font, 2);
        EXPECT_FALSE(p->textShadow);
        EXPECT_EQ(p->bgmVolume, 80);
        EXPECT_FALSE(p->envOn);
        EXPECT_FALSE(p->stopVoiceOnPage);
        EXPECT_TRUE(p->titlePlayTime);
        EXPECT_TRUE(p->skipAll);
        EXPECT_EQ(p->bossKeyMode, 2);
        // Row 0 is the right button and row 16 is kInputF1 + 11, the twelfth function key.
        EXPECT_EQ(p->buttonActions[kInputRightButton], kActionHistory);
        EXPECT_EQ(p->buttonActions[kInputF1 + 11], kActionBossKey);
    }
    // The channels follow the new preferences.
    EXPECT_EQ(channels_.channelVolume(SoundChannel::Bgm), 80);
    EXPECT_FALSE(channels_.channelOn(SoundChannel::Env));
}

TEST_F(SettingsDialogTest, OkReadsEveryPreferenceBackByItsName) {
    // Each preference of the record moved off its default on its own control (a check
    // flipped, a slider or a choice to another value the control offers); OK stores them
    // all, in memory and in the file.
    SettingsDialog d = dialog();
    std::vector<std::pair<const PreferenceField*, int32_t>> moved;
    // Every field of the table is moved off its shown value by a rule that fits its kind of
    // control; moved records each value so it can be checked after OK.
    run(d, [&moved](Form& form, FormHandler& handler) {
        for (const PreferenceField& field : kPreferenceFields) {
            FormControl* c = findControl(form, field.name);
            if (!c) {
                ADD_FAILURE() << "no control for " << field.name;
                continue;
            }
            int32_t value = c->value;
            switch (c->kind) {
            case FormControlKind::Check:
                // A check flips between 0 and 1.
                value = c->value == 0 ? 1 : 0;
                break;
            case FormControlKind::Slider:
                // A slider goes to its maximum, or to its minimum when it already stands at the
                // maximum.
                value = c->value == c->maximum ? c->minimum : c->maximum;
                break;
            case FormControlKind::Radio:
                for (const platform::FormOption& o : c->options)
                    if (o.value != c->value) value = o.value;
                break;
            default:
                break;
            }
            // A value still equal to the default would pass even if OK read nothing back, so every
            // field must really move.
            EXPECT_NE(value, field.defaultValue) << field.name;
            c->value = value;
            handler.changed(form, field.name, value);
            moved.emplace_back(&field, value);
        }
        return FormResult::Ok;
    });
    // A field without a control is skipped, so this count shows that every field was moved.
    ASSERT_EQ(moved.size(), kPreferenceFields.size());
    const UserPreferences s = saved(saves_);
    for (const auto& [field, value] : moved) {
        EXPECT_EQ(field->get(preferences_), value) << field->name;
        EXPECT_EQ(field->get(s), value) << field->name;
    }
}

TEST(PreferenceTableTest, EachDefaultIsAValueItsControlOffers) {
    // The dialog refuses a value outside its control's range or options, so a default it
    // cannot show would be lost on the first OK.
    for (const PreferenceField& field : kPreferenceFields) {
        // Only the kinds of control that hold a preference are allowed; any other kind fails the
        // test.
        const PreferenceControl& c = field.control;
        const int32_t v = field.defaultValue;
        switch (c.kind) {
        case FormControlKind::Check:
            EXPECT_TRUE(v == 0 || v == 1) << field.name;
            break;
        case FormControlKind::Slider:
            // The slider check takes 0 as the lower end and the control's maximum as the upper
            // end.
            EXPECT_TRUE(v >= 0 && v <= c.maximum) << field.name;
            break;
        case FormControlKind::Radio: {
            // Only the first optionCount entries of options are in use.
            const auto end = c.options.begin() + static_cast<std::ptrdiff_t>(c.optionCount);
            EXPECT_TRUE(std::any_of(c.options.begin(), end, [v](const PreferenceOption& o) {
                return o.value == v;
            })) << field.name;
            break;
        }
        default:
            ADD_FAILURE() << field.name << " has a control that holds no preference";
        }
    }
}

TEST(PreferenceTableTest, TheReadmeNamesTheTablesPreferencesForDialogSet) {
    // The README's timeline reference lists the names `dialog set` takes: the table's,
    // in its order.
    std::ifstream in(std::string(VELMIRA_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md";
    // Every README line that carries this lead adds, in order, each backquoted name up to the
    // first ')'; "(`a`, `b`)" gives {"a", "b"}.
    const std::string lead = "NAME is the preference's own name (";
    std::string line;
    std::vector<std::string> listed;
    while (std::getline(in, line)) {
        const size_t at = line.find(lead);
        if (at == std::string::npos) continue;
        const size_t from = at + lead.size();
        const std::string list = line.substr(from, line.find(')', from) - from);
        for (size_t open = list.find('`'); open != std::string::npos;) {
            const size_t close = list.find('`', open + 1);
            listed.push_back(list.substr(open + 1, close - open - 1));
            open = list.find('`', close + 1);
        }
    }
    std::vector<std::string> table;
    for (const PreferenceField& field : kPreferenceFields)
        table.emplace_back(field.name);
    EXPECT_EQ(listed, table);
}

TEST_F(SettingsDialogTest, CancelKeepsTheSavedVolumeThoughTheTestPlayedAtTheMovedOne) {
    // The file is saved first, so it holds the default volume of 50 before the slider moves.
    ASSERT_TRUE(preferences_.save(saves_));
    SettingsDialog d = dialog();
    int32_t heard = 0;
    EXPECT_EQ(run(d,
                  [&](Form& form, FormHandler& handler) {
                      findControl(form, "seVolume")->value = 80;
                      handler.changed(form, "seVolume", 80);
                      handler.pressed(form, "playSe");
                      SoundBuffer* se = channels_.buffer(SoundChannel::Se);
                      // heard takes the volume of the SE buffer only while the test sound is
                      // playing; 1 marks that nothing was playing.
                      heard = se && se->playing() ? se->volume() : 1;
                      return FormResult::Cancel;
                  }),
              FormResult::Cancel);
    // The test played at the moved volume of 80, yet after Cancel the memory, the file and the
    // channel all hold 50 again.
    EXPECT_EQ(heard, volumeToAttenuation(80));
    EXPECT_EQ(preferences_.seVolume, 50);
    EXPECT_EQ(saved(saves_).seVolume, 50);
    EXPECT_EQ(channels_.channelVolume(SoundChannel::Se), 50);
}

TEST_F(SettingsDialogTest, ValuesBeyondTheControlsShowInRangeAndOddOnesAreKept) {
    // Values no control can show: the form clamps 99 to the slider's top of 4 and -5 to 0, and OK
    // writes those clamped values back.
    preferences_.textSpeedUnread = 99; // a file written elsewhere
    preferences_.bgmVolume = -5;
    preferences_.font = 7;
    SettingsDialog d = dialog();
    const Form form = d.form();
    EXPECT_EQ(findControl(form, "textSpeedUnread")->value, 4);
    EXPECT_EQ(findControl(form, "bgmVolume")->value, 0);
    run(d, [](Form&, FormHandler&) { return FormResult::Ok; });
    EXPECT_EQ(preferences_.textSpeedUnread, 4);
    EXPECT_EQ(preferences_.bgmVolume, 0);
    // 7 is no option of the font radio, so OK leaves it as it stands.
    EXPECT_EQ(preferences_.font, 7); // no option of the radio: left as it was
}

TEST_F(SettingsDialogTest, OnOffBoxesActLiveAndEnableTheirSliders) {
    // The ambient sound plays before the dialog opens, so the on/off box can be seen stopping it
    // and starting it again while the form is open.
    ASSERT_TRUE(channels_.playEnv("rain.ogg"));
    SettingsDialog d = dialog();
    run(d, [&](Form& form, FormHandler& handler) {
        EXPECT_TRUE(findControl(form, "envVolume")->enabled);
        findControl(form, "envOn")->value = 0;
        handler.changed(form, "envOn", 0);
        EXPECT_FALSE(findControl(form, "envVolume")->enabled);
        EXPECT_FALSE(channels_.envPlaying());
        findControl(form, "envOn")->value = 1;
        handler.changed(form, "envOn", 1);
        EXPECT_TRUE(findControl(form, "envVolume")->enabled);
        EXPECT_TRUE(channels_.envPlaying());
        // Quit keeps envOn, which was back on, and writes no file.
        return FormResult::Quit;
    });
    EXPECT_TRUE(preferences_.envOn);
    EXPECT_FALSE(saves_.exists(kPreferencesFile));
}

TEST_F(SettingsDialogTest, SoundTestLoopsWhatPlayedAndTheGameGetsItsSoundBack) {
    // Music that plays once, not looping; the test button must go on with it and leave it as it
    // was.
    ASSERT_TRUE(channels_.playBgm("theme.ogg", false));
    SettingsDialog d = dialog();
    run(d, [&](Form& form, FormHandler& handler) {
        FormControl& bgm = *findControl(form, "playBgm");
        FormControl& env = *findControl(form, "playEnv");
        EXPECT_EQ(bgm.text, "再生");
        handler.pressed(form, "playBgm"); // the music that played goes on
        EXPECT_EQ(bgm.text, "停止");
        EXPECT_EQ(channels_.nameBgm(), "theme.ogg");
        handler.pressed(form, "playBgm");
        EXPECT_EQ(bgm.text, "再生");
        EXPECT_FALSE(channels_.bgmPlaying());
        // No ambient sound played: the sample loops.
        handler.pressed(form, "playEnv");
        EXPECT_EQ(env.text, "停止");
        EXPECT_EQ(channels_.nameEnv(), "sample.ogg");
        EXPECT_TRUE(channels_.envPlaying());
        EXPECT_TRUE(channels_.buffer(SoundChannel::Env)->looping());
        // Switching the channel off stops the test.
        findControl(form, "envOn")->value = 0;
        handler.changed(form, "envOn", 0);
        EXPECT_EQ(env.text, "再生");
        findControl(form, "envOn")->value = 1;
        handler.changed(form, "envOn", 1);
        // The channel is switched back on before the voice test, and the voice sample plays.
        handler.pressed(form, "playVoice");
        EXPECT_TRUE(channels_.voicePlaying());
        return FormResult::Cancel;
    });
    // After Cancel the game's own music is back, still playing and still not looping, and the
    // ambient channel is empty again.
    EXPECT_EQ(channels_.nameBgm(), "theme.ogg");
    EXPECT_FALSE(channels_.loopBgm());
    EXPECT_TRUE(channels_.bgmPlaying());
    EXPECT_EQ(channels_.nameEnv(), "");
    EXPECT_FALSE(channels_.envPlaying());
}

TEST_F(SettingsDialogTest, InputRowsFollowTheMachine) {
    const struct {
        bool swapped;
        int32_t functionKeys;
        const char* firstRow;
    } machines[] = {{false, 12, "右クリック"}, {true, 10, "左クリック"}, {false, 0, "右クリック"}};
    for (const auto& m : machines) {
        facts_.system.mouseButtonsSwapped = m.swapped;
        facts_.system.functionKeyCount = m.functionKeys;
        const Form form = dialog().form();
        EXPECT_EQ(findControl(form, "buttonActions[0]")->label, m.firstRow);
        for (int32_t key = 1; key <= 12; ++key) {
            const FormControl* row =
                findControl(form, "buttonActions[" + std::to_string(4 + key) + "]");
            EXPECT_EQ(row->label, "F" + std::to_string(key));
            EXPECT_EQ(row->enabled, key <= m.functionKeys) << "F" << key;
        }
    }
}

// The pad group as the form shows it: the group's flag, each row's, the status text.
struct PadLook {
    bool group = false;
    std::vector<bool> rows;
    std::string status;
};
// Gathers from every group titled ゲームパッド on every page, so the rows of two such groups would be
// joined into one list. The padStatus control must exist, because it is dereferenced without a
// check.
PadLook padLook(const Form& form) {
    PadLook look;
    for (const auto& page : form.pages)
        for (const auto& g : page.groups)
            if (g.title == "ゲームパッド") {
                look.group = g.enabled;
                for (const FormControl& c : g.controls)
                    look.rows.push_back(c.enabled);
            }
    look.status = findControl(form, "padStatus")->text;
    return look;
}

TEST_F(SettingsDialogTest, PadPluggedWhileOpenEnablesItsRowsAtTheNextTick) {
    SettingsDialog d = dialog();
    run(d, [&](Form& form, FormHandler& handler) {
        PadLook look = padLook(form);
        EXPECT_FALSE(look.group);
        EXPECT_EQ(look.status, "");
        // A pad plugged in shows only after handler.tick: 4 buttons enable the first four of the
        // eight rows, 12 enable all eight, and 0 disables the group and empties the status.
        platform_.pad()->plug(4);
        EXPECT_FALSE(padLook(form).group); // not before the tick
        handler.tick(form);
        look = padLook(form);
        EXPECT_TRUE(look.group);
        EXPECT_EQ(look.rows,
                  (std::vector<bool>{true, true, true, true, false, false, false, false}));
        EXPECT_EQ(look.status, "接続済み （4 ボタン）");
        platform_.pad()->plug(12); // more than the eight rows
        handler.tick(form);
        look = padLook(form);
        EXPECT_EQ(look.rows, std::vector<bool>(8, true));
        EXPECT_EQ(look.status, "接続済み （12 ボタン）");
        platform_.pad()->plug(0);
        handler.tick(form);
        EXPECT_FALSE(padLook(form).group);
        EXPECT_EQ(padLook(form).status, "");
        return FormResult::Cancel;
    });
}

TEST_F(SettingsDialogTest, WithoutSoundTheSoundGroupIsDisabledAndNotReadBack) {
    // Channels with no sound device: the sound group is shown disabled.
    SoundChannels silent(nullptr, archives_, preferences_, platform_.clock(), platform_.threads());
    SettingsDialog d = dialog(silent);
    run(d, [](Form& form, FormHandler&) {
        for (const auto& g : form.pages[0].groups)
            if (g.title == "サウンド") {
                EXPECT_FALSE(g.enabled);
            }
        // The controls are changed without telling the handler. OK still reads textSpeedRead from
        // its control, which shows that OK reads the control's value directly, while the disabled
        // sound group's volume and voice check keep their old values.
        findControl(form, "bgmVolume")->value = 90;
        findControl(form, "maleVoices")->value = 0;
        findControl(form, "textSpeedRead")->value = 0;
        return FormResult::Ok;
    });
    EXPECT_EQ(preferences_.bgmVolume, 50);
    EXPECT_TRUE(preferences_.maleVoices);
    EXPECT_EQ(preferences_.textSpeedRead, 0);
}

TEST_F(SettingsDialogTest, CopyPutsTheReportOnTheClipboard) {
    facts_.title = "灯台";
    SettingsDialog d = dialog();
    EXPECT_TRUE(findControl(d.form(), "copy")->enabled);
    run(d, [](Form& form, FormHandler& handler) {
        handler.pressed(form, "copy");
        return FormResult::Cancel;
    });
    // Copy puts the dialog's whole report text on the clipboard, with lines ending in CRLF, such
    // as the title line.
    EXPECT_EQ(clipboard_.text(), d.reportText());
    EXPECT_NE(clipboard_.text().find("Title：灯台\r\n"), std::string::npos);

    // Without a clipboard the button is disabled.
    SettingsDialog none(preferences_, saves_, channels_, nullptr, nullptr, facts_, trace_);
    EXPECT_FALSE(findControl(none.form(), "copy")->enabled);
}

} // namespace
} // namespace velmira
