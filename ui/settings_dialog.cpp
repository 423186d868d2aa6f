/*
 * Builds the three-page settings form from the preferences, the machine's facts, the pad and the
 * sound output, then acts for the form while it is open and reads it back on OK. form() lays out
 * every control first and only then fills in values by looking controls up by name, so names here
 * must match those used by readBack, changed and pressed. changed and pressed drive the sound
 * channels live, tick follows the pad's button count through showPad, and run ends every session
 * with restoreSound. soundAtOpen_ is both the source of the sound test's music and what the game
 * gets back.
 */
#include "ui/settings_dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "platform/encoding.h"
#include "ui/action_names.h"
#include "ui/actions.h"

namespace velmira {
namespace {

using platform::Form;
using platform::FormControl;
using platform::FormControlKind;
using platform::FormGroup;
using platform::FormOption;
using platform::FormPage;

constexpr char kPadGroup[] = "ゲームパッド";
// The test button's caption is also its state: pressed compares it with kStop to decide between
// stopping and starting the loop.
constexpr char kPlay[] = "再生";
constexpr char kStop[] = "停止";
// Played by the voice and effect tests, and looped by the BGM and ambient tests when nothing was
// playing when the dialog opened.
constexpr char kSample[] = "sample.ogg";
constexpr char kPadStatus[] = "padStatus";
// Rows of the pad group: buttons 1 to 8.
constexpr int32_t kPadRows = 8;

// One channel's row of the sound group.
struct SoundRow {
    SoundChannel channel;
    const char* check;  // the on/off box
    const char* slider; // the volume
    const char* button; // the sound test, to the right of the slider
};
// soundRowOf searches these rows: form() uses the slider names to place test buttons, and changed
// and pressed use all three names.
constexpr std::array<SoundRow, 4> kSoundRows = {{
    {SoundChannel::Bgm, "bgmOn", "bgmVolume", "playBgm"},
    {SoundChannel::Voice, "voiceOn", "voiceVolume", "playVoice"},
    {SoundChannel::Se, "seOn", "seVolume", "playSe"},
    {SoundChannel::Env, "envOn", "envVolume", "playEnv"},
}};

// The actions each assignable input may take, in list order.
constexpr std::initializer_list<int32_t> kRightButtonActions = {
    kActionMenu,      kActionHideWindow, kActionHistory, kActionSkipMode, kActionAutoMode,
    kActionQuickSave, kActionSave,       kActionLoad,    kActionConfig};
// The first entry of each list is what actionRow shows when the stored action is not listed, so
// the order matters: an unlisted middle-button action shows kActionConfig.
constexpr std::initializer_list<int32_t> kMiddleButtonActions = {
    kActionConfig,   kActionMenu,      kActionHideWindow, kActionHistory, kActionSkipMode,
    kActionAutoMode, kActionQuickSave, kActionSave,       kActionLoad};
constexpr std::initializer_list<int32_t> kWheelUpActions = {
    kActionHideWindow, kActionMenu, kActionHistory, kActionSkipMode, kActionAutoMode,
    kActionQuickSave,  kActionSave, kActionLoad,    kActionConfig};
constexpr std::initializer_list<int32_t> kWheelDownActions = {
    kActionAdvance,  kActionMenu,      kActionHideWindow, kActionHistory, kActionSkipMode,
    kActionAutoMode, kActionQuickSave, kActionSave,       kActionLoad,    kActionConfig};
constexpr std::initializer_list<int32_t> kSpaceActions = {kActionAdvance, kActionHideWindow,
                                                          kActionHistory};
// Here and for the pad the fallback is kActionNone, so an unlisted stored action shows as no
// action.
constexpr std::initializer_list<int32_t> kFunctionKeyActions = {
    kActionNone,      kActionHideWindow, kActionHistory, kActionSkipMode, kActionAutoMode,
    kActionQuickSave, kActionSave,       kActionLoad,    kActionConfig,   kActionBossKey};
constexpr std::initializer_list<int32_t> kPadActions = {
    kActionNone,       kActionOk,      kActionCancel,   kActionPageUp,   kActionPageDown,
    kActionHideWindow, kActionHistory, kActionSkipMode, kActionAutoMode, kActionQuickSave,
    kActionSave,       kActionLoad,    kActionConfig};

// Input 3 gives "buttonActions[3]"; readBack rebuilds the same name to find the row, so both sides
// depend on this one function.
std::string buttonActionName(int32_t input) {
    return "buttonActions[" + std::to_string(input) + "]";
}

// The control of a preference as its row of the table declares it.
FormControl control(const PreferenceField& field) {
    const PreferenceControl& declared = field.control;
    FormControl c;
    c.kind = declared.kind;
    c.name = field.name;
    c.label = declared.label;
    c.text = declared.text;
    c.maximum = declared.maximum;
    c.minimumText = declared.minimumText;
    c.maximumText = declared.maximumText;
    // Only the first optionCount entries are copied; the value is left unset here and form() fills
    // it in from the preference later.
    for (size_t i = 0; i < declared.optionCount; ++i)
        c.options.push_back(
            FormOption{declared.options[i].value, std::string(declared.options[i].text)});
    c.sameRow = declared.sameRow;
    return c;
}

FormControl button(const char* name, const char* text) {
    FormControl c;
    c.kind = FormControlKind::Button;
    c.name = name;
    c.text = text;
    return c;
}

// Most labels get an empty name; only the pad row is named, so that showPad can find it.
FormControl label(std::string name, std::string labelText, std::string text) {
    FormControl c;
    c.kind = FormControlKind::Label;
    c.name = std::move(name);
    c.label = std::move(labelText);
    c.text = std::move(text);
    return c;
}

// The row of input `input`: its list of actions, the current one chosen, or the first
// when the current one is not in the list (the space bar's 2 shows as 4).
FormControl actionRow(int32_t input, std::string rowLabel, std::initializer_list<int32_t> actions,
                      uint8_t current) {
    FormControl c;
    c.kind = FormControlKind::Choice;
    c.name = buttonActionName(input);
    c.label = std::move(rowLabel);
    for (const int32_t action : actions)
        c.options.push_back(FormOption{action, platform::sjisToUtf8(actionName(action))});
    // The stored uint8_t is compared with the int32_t actions, and a value absent from the list
    // falls back to the list's first action.
    const bool listed = std::find(actions.begin(), actions.end(), current) != actions.end();
    c.value = listed ? current : *actions.begin();
    return c;
}

// A linear search over four rows; null for any other control's name, which lets changed and
// pressed ignore controls outside the sound group.
const SoundRow* soundRowOf(std::string_view name) {
    for (const SoundRow& row : kSoundRows)
        if (name == row.check || name == row.slider || name == row.button) return &row;
    return nullptr;
}

FormGroup group(std::string_view title, std::vector<FormControl> controls) {
    FormGroup g;
    g.title = title;
    g.controls = std::move(controls);
    return g;
}

// Only the row at padRow is named kPadStatus; SIZE_MAX matches no index, so those groups get no
// named row.
std::vector<FormControl> versionLabels(const std::vector<VersionRow>& rows, size_t padRow) {
    std::vector<FormControl> out;
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back(label(i == padRow ? kPadStatus : "", rows[i].label, rows[i].value));
    return out;
}

} // namespace

// soundAtOpen_ is taken before the dialog plays anything, so restoreSound and the BGM test get the
// game's own music rather than a test sound.
SettingsDialog::SettingsDialog(UserPreferences& preferences, const SaveFolder& saveFolder,
                               SoundChannels& sound, platform::Pad* pad,
                               platform::Clipboard* clipboard, VersionFacts version,
                               const Trace& trace)
    : preferences_(preferences), saveFolder_(saveFolder), sound_(sound), pad_(pad),
      clipboard_(clipboard), version_(std::move(version)), trace_(trace),
      soundAtOpen_(sound.soundState()) {
    // The pad count in version is replaced by a fresh read.
    version_.padButtons = readPadButtons();
}

int32_t SettingsDialog::readPadButtons() const {
    platform::PadState state;
    // A null pad or a failed read counts as no pad; a negative count is treated as 0.
    if (!pad_ || !pad_->read(state)) return 0;
    return std::max(state.buttonCount, 0);
}

Form SettingsDialog::form() const {
    const UserPreferences& p = preferences_;
    const platform::HostFacts& system = version_.system;
    Form form;
    form.title = "コンフィグ";
    form.okText = "OK";
    form.cancelText = "キャンセル";

    // 基本設定: the preferences' controls in the table's order, grouped as it declares them,
    // each sound channel's volume followed by its sound test.
    FormPage basic{"基本設定", {}};
    for (const PreferenceField& field : kPreferenceFields) {
        // A new group starts whenever a field's group differs from the previous field's, so only
        // adjacent fields share a group; a title repeated later would make a second group.
        if (basic.groups.empty() || basic.groups.back().title != field.control.group)
            basic.groups.push_back(group(field.control.group, {}));
        std::vector<FormControl>& controls = basic.groups.back().controls;
        controls.push_back(control(field));
        const SoundRow* row = soundRowOf(field.name);
        // Only the slider name matches here, so each channel's test button goes right after its
        // slider, on the same row.
        if (row && field.name == row->slider) {
            FormControl play = button(row->button, kPlay);
            play.sameRow = true;
            controls.push_back(std::move(play));
        }
    }
    // Without a sound output nothing of the group can be tried or is read back.
    for (FormGroup& g : basic.groups)
        if (g.title == kSoundGroup) g.enabled = sound_.available();
    form.pages.push_back(std::move(basic));

    // 入力設定
    const auto& actions = p.buttonActions;
    FormPage input{"入力設定", {}};
    input.groups.push_back(group(
        "マウス",
        {actionRow(kInputRightButton, system.mouseButtonsSwapped ? "左クリック" : "右クリック",
                   kRightButtonActions, actions[kInputRightButton]),
         actionRow(kInputMiddleButton, "中クリック", kMiddleButtonActions,
                   actions[kInputMiddleButton]),
         actionRow(kInputWheelUp, "ホイール↑", kWheelUpActions, actions[kInputWheelUp]),
         actionRow(kInputWheelDown, "ホイール↓", kWheelDownActions, actions[kInputWheelDown])}));
    FormGroup keyboard = group(
        "キーボード", {actionRow(kInputSpace, "スペース", kSpaceActions, actions[kInputSpace])});
    // All twelve function keys are listed; those beyond the machine's function key count are
    // disabled but keep their stored actions.
    for (int32_t key = 0; key < 12; ++key) {
        FormControl row = actionRow(kInputF1 + key, "F" + std::to_string(key + 1),
                                    kFunctionKeyActions, actions[kInputF1 + key]);
        row.enabled = key < system.functionKeyCount;
        keyboard.controls.push_back(std::move(row));
    }
    input.groups.push_back(std::move(keyboard));
    FormGroup padGroup = group(kPadGroup, {});
    for (int32_t b = 0; b < kPadRows; ++b)
        padGroup.controls.push_back(actionRow(kInputPad1 + b, "ボタン " + std::to_string(b + 1),
                                              kPadActions, actions[kInputPad1 + b]));
    input.groups.push_back(std::move(padGroup));
    input.groups.push_back(
        group("ショートカット一覧", {label("", "", platform::sjisToUtf8(shortcutListText()))}));
    form.pages.push_back(std::move(input));

    // バージョン情報
    const VersionRows rows = versionRows(version_);
    FormPage about{"バージョン情報", {}};
    about.groups.push_back(group("製品バージョン", versionLabels(rows.product, SIZE_MAX)));
    about.groups.push_back(group("システムバージョン", versionLabels(rows.engine, SIZE_MAX)));
    FormGroup machine = group("システム情報", versionLabels(rows.machine, kPadRow));
    FormControl copy = button("copy", "バージョン情報をコピー");
    copy.enabled = clipboard_ != nullptr;
    machine.controls.push_back(std::move(copy));
    about.groups.push_back(std::move(machine));
    form.pages.push_back(std::move(about));

    // Values are set only after every page exists, by name lookup; a preference without a control
    // is skipped.
    for (const PreferenceField& field : kPreferenceFields) {
        FormControl* c = findControl(form, field.name);
        if (!c) continue;
        c->value = field.get(p);
        // A file written elsewhere may hold a speed or volume beyond the slider's ends: the
        // slider shows the nearest end (and OK stores it).
        if (c->kind == FormControlKind::Slider)
            c->value = std::clamp(c->value, c->minimum, c->maximum);
    }
    // Each slider starts enabled only while its on/off box is checked, the rule changed keeps
    // afterwards.
    for (const SoundRow& row : kSoundRows)
        findControl(form, row.slider)->enabled = findControl(form, row.check)->value != 0;
    // Applied last, so the pad rows' enabled state reflects the count read at construction.
    showPad(form, version_.padButtons);
    return form;
}

// With 4 buttons the group is enabled, rows 1 to 4 are enabled and rows 5 to 8 disabled; with 0
// the whole group is disabled.
void SettingsDialog::showPad(Form& form, int32_t buttons) {
    for (FormPage& page : form.pages)
        for (FormGroup& g : page.groups)
            if (g.title == kPadGroup) {
                g.enabled = buttons > 0;
                // Bounded by the group's actual control count as well as kPadRows.
                for (int32_t b = 0; b < kPadRows && b < static_cast<int32_t>(g.controls.size());
                     ++b)
                    g.controls[static_cast<size_t>(b)].enabled = b < buttons;
            }
    if (FormControl* status = findControl(form, kPadStatus)) status->text = padStatusText(buttons);
}

void SettingsDialog::readBack(const Form& form) {
    // The controls of a disabled sound group keep what the preferences hold.
    const auto readable = [&form](std::string_view name) -> const FormControl* {
        const FormGroup* group = nullptr;
        const FormControl* c = findControl(form, name, &group);
        if (!c || (group->title == kSoundGroup && !group->enabled)) return nullptr;
        // Only controls that takesValue accepts with their current value are read back; the others
        // leave their preference as it was.
        return takesValue(*c, c->value) ? c : nullptr;
    };
    for (const PreferenceField& field : kPreferenceFields)
        if (const FormControl* c = readable(field.name)) field.set(preferences_, c->value);
    // The input assignments: the preference is what the input state translates by.
    for (int32_t input = 0; input < kButtonActionCount; ++input) {
        // Narrowed to uint8_t, the width the preferences store.
        if (const FormControl* c = readable(buttonActionName(input)))
            preferences_.buttonActions[static_cast<size_t>(input)] = static_cast<uint8_t>(c->value);
    }
}

// The form is built fresh from the preferences each run, and this handler receives the view's
// changed, pressed and tick calls on it.
platform::FormResult SettingsDialog::run(platform::FormDialog& view) {
    Form shown = form();
    const platform::FormResult result = view.run(shown, *this);
    if (result == platform::FormResult::Ok) {
        readBack(shown);
        // The preferences in memory have already taken the form when the write fails; only the
        // trace records it.
        if (!preferences_.save(saveFolder_))
            trace_.write("the settings could not be written to velmira.cfg");
    }
    // Run whatever the result, so live volume changes and sound tests never outlast the dialog.
    restoreSound();
    return result;
}

void SettingsDialog::restoreSound() {
    // The game's music and ambient names come back first, then the channels take the preferences,
    // undoing what changed set live.
    sound_.restoreNames(soundAtOpen_);
    sound_.applyPreferences();
}

void SettingsDialog::changed(Form& form, std::string_view name, int32_t value) {
    const SoundRow* row = soundRowOf(name);
    if (!row) return;
    FormControl* on = findControl(form, row->check);
    FormControl* volume = findControl(form, row->slider);
    // The slider's volume is read from the form rather than from value, and the box's state
    // likewise from its control, so both settings are applied whichever one changed.
    if (name == row->check) {
        volume->enabled = value != 0;
        // A channel switched off stops its test.
        if (value == 0) findControl(form, row->button)->text = kPlay;
    }
    sound_.setChannel(row->channel, on->value != 0, volume->value);
}

void SettingsDialog::pressed(Form& form, std::string_view name) {
    if (name == "copy") {
        if (clipboard_ && !clipboard_->setText(reportText()))
            trace_.write("the version report could not be put on the clipboard");
        return;
    }
    const SoundRow* row = soundRowOf(name);
    // The box and slider also map to this row, but only the button name starts a test.
    if (!row || name != row->button) return;
    FormControl& play = *findControl(form, row->button);
    switch (row->channel) {
    // Effect and voice tests play once and never change the caption.
    case SoundChannel::Se:
        sound_.playSe(kSample);
        return;
    case SoundChannel::Voice:
        sound_.playVoice(kSample);
        return;
    case SoundChannel::Bgm:
    case SoundChannel::Env:
        break;
    }
    const bool bgm = row->channel == SoundChannel::Bgm;
    if (play.text == kStop) {
        if (bgm)
            sound_.stopBgm(KeepName::Yes);
        else
            sound_.stopEnv(KeepName::Yes);
        play.text = kPlay;
        return;
    }
    // An empty remembered name means nothing was playing when the dialog opened, so the sample is
    // looped instead.
    const std::string& remembered = bgm ? soundAtOpen_.nameBgm : soundAtOpen_.nameEnv;
    const std::string file = remembered.empty() ? std::string(kSample) : remembered;
    if (bgm)
        sound_.playBgm(file, true);
    else
        sound_.playEnv(file);
    play.text = kStop;
}

// Called once a second by the view; the form changes only when the count does, such as 8 becoming
// 0 when the pad is unplugged, which disables the group and updates the status text.
void SettingsDialog::tick(Form& form) {
    const int32_t buttons = readPadButtons();
    if (buttons == version_.padButtons) return;
    version_.padButtons = buttons;
    showPad(form, buttons);
}

} // namespace velmira
