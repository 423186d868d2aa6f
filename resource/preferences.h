// The player's preferences: one 336-byte record stored as "velmira.cfg" in the save
// folder (scrambled like every file there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/form_dialog.h"

namespace velmira {

class SaveFolder;

inline constexpr char kPreferencesFile[] = "velmira.cfg";
inline constexpr size_t kPreferencesSize = 336;
inline constexpr int kButtonActionCount = 25;

// Indices into buttonActions.
enum ButtonInput : int {
    kInputRightButton = 0,
    kInputMiddleButton = 1,
    kInputWheelUp = 2,
    kInputWheelDown = 3,
    kInputSpace = 4,
    kInputF1 = 5,    // F1..F12 = 5..16
    kInputPad1 = 17, // pad buttons 1..8 = 17..24
};

struct UserPreferences {
    // Each value's name, place in the file and default are in kPreferenceFields below.
    int32_t textSpeedUnread;
    int32_t textSpeedRead;
    int32_t autoSpeed;
    uint8_t font;
    bool textShadow;
    bool seOn;
    bool voiceOn;
    bool envOn;
    bool bgmOn;
    int32_t seVolume;
    int32_t voiceVolume;
    int32_t envVolume;
    int32_t bgmVolume;
    bool maleVoices;
    bool femaleVoices;
    bool stopVoiceOnPage;
    bool fullScreen;
    bool screenEffects;
    bool textColour;
    bool hideCursor;
    bool titleChapter;
    bool titlePlayTime;
    bool skipAll;
    bool stopSkipAfterChoice;
    uint8_t bossKeyMode;
    std::array<uint8_t, kButtonActionCount> buttonActions;

    UserPreferences() { setDefaults(); }
    void setDefaults();
    // Defaults, then the file's record when the file holds a whole one.
    void load(const SaveFolder& folder);
    bool save(const SaveFolder& folder) const;

    // The exact 336-byte layout of the file (before scrambling).
    std::array<uint8_t, kPreferencesSize> toBytes() const;
    void fromBytes(const std::array<uint8_t, kPreferencesSize>& bytes);
};

// How the settings dialog shows a preference on its first page: the group it sits in
// (a new group starts where the title changes), the row's label, and the control - a
// slider from 0 to `maximum` with its ends' captions, a radio list of options, or a
// check box with its caption (on is 1). A value outside the range or the options is one
// the dialog refuses. Texts are UTF-8.
struct PreferenceOption {
    int32_t value = 0;
    std::string_view text;
};
struct PreferenceControl {
    platform::FormControlKind kind = platform::FormControlKind::Check;
    std::string_view group;
    std::string_view label;
    std::string_view text; // a check box's caption
    int32_t maximum = 0;   // a slider's far end
    std::string_view minimumText, maximumText;
    std::array<PreferenceOption, 3> options{}; // a radio list's, those with a text
    size_t optionCount = 0;
    bool sameRow = false; // right of the previous control, on the same row
};

namespace preference_control {

constexpr PreferenceControl slider(std::string_view group, std::string_view label, int32_t maximum,
                                   std::string_view minimumText, std::string_view maximumText,
                                   bool sameRow = false) {
    PreferenceControl c;
    c.kind = platform::FormControlKind::Slider;
    c.group = group;
    c.label = label;
    c.maximum = maximum;
    c.minimumText = minimumText;
    c.maximumText = maximumText;
    c.sameRow = sameRow;
    return c;
}

constexpr PreferenceControl radio(std::string_view group, std::string_view label,
                                  std::array<PreferenceOption, 3> options, size_t count) {
    PreferenceControl c;
    c.kind = platform::FormControlKind::Radio;
    c.group = group;
    c.label = label;
    c.options = options;
    c.optionCount = count;
    return c;
}

// The usual two-way choice: "あり" (1) / "なし" (0), or the texts given.
constexpr PreferenceControl yesNo(std::string_view group, std::string_view label,
                                  std::string_view yes = "あり", std::string_view no = "なし") {
    return radio(group, label, {{{1, yes}, {0, no}, {}}}, 2);
}

constexpr PreferenceControl check(std::string_view group, std::string_view label,
                                  std::string_view text, bool sameRow = false) {
    PreferenceControl c;
    c.kind = platform::FormControlKind::Check;
    c.group = group;
    c.label = label;
    c.text = text;
    c.sameRow = sameRow;
    return c;
}

} // namespace preference_control

// One preference of the record, declared once: its name (the settings dialog's control
// and the timeline's `dialog set` name), where it sits in the file (a little-endian
// 32-bit number, or one byte; a flag byte is on when it is not 0), its default, the
// field that holds it and its control on the settings dialog. The record's bytes, the
// defaults, the read-back and the dialog's first page all go through this table.
struct PreferenceField {
    using Member = std::variant<int32_t UserPreferences::*, uint8_t UserPreferences::*,
                                bool UserPreferences::*>;
    std::string_view name;
    size_t offset = 0;
    Member member;
    int32_t defaultValue = 0;
    PreferenceControl control;

    // 4 for a number, 1 for a byte or a flag.
    size_t size() const {
        return std::holds_alternative<int32_t UserPreferences::*>(member) ? 4 : 1;
    }
    int32_t get(const UserPreferences& p) const {
        return std::visit([&p](auto m) { return static_cast<int32_t>(p.*m); }, member);
    }
    void set(UserPreferences& p, int32_t value) const {
        std::visit(
            [&](auto m) {
                using Field = std::remove_reference_t<decltype(p.*m)>;
                if constexpr (std::is_same_v<Field, bool>)
                    p.*m = value != 0;
                else
                    p.*m = static_cast<Field>(value);
            },
            member);
    }
};

// The dialog's groups on its first page.
inline constexpr std::string_view kTextGroup = "テキスト";
inline constexpr std::string_view kSoundGroup = "サウンド";
inline constexpr std::string_view kDisplayGroup = "表示";
inline constexpr std::string_view kSkipGroup = "スキップ";
inline constexpr std::string_view kBossKeyGroup = "『ボス来た』機能";

// The preferences in the settings dialog's order. The record's bytes 18-19 and 48-307
// are reserved (0); the input assignments follow at kButtonActionsOffset.
inline const std::array<PreferenceField, 25> kPreferenceFields = [] {
    using namespace preference_control;
    using P = UserPreferences;
    constexpr std::string_view slow = "おそい", fast = "はやい", min = "ＭＩＮ", max = "ＭＡＸ";
    return std::array<PreferenceField, 25>{{
        {"textSpeedUnread", 0, &P::textSpeedUnread, 2,
         slider(kTextGroup, "未読メッセージ", 4, slow, fast)},
        {"textSpeedRead", 4, &P::textSpeedRead, 2,
         slider(kTextGroup, "既読メッセージ", 4, slow, fast)},
        {"autoSpeed", 8, &P::autoSpeed, 5, slider(kTextGroup, "自動送り", 10, slow, fast)},
        {"font", 12, &P::font, 0,
         radio(kTextGroup, "フォント", {{{0, "混合"}, {1, "明朝"}, {2, "ゴシック"}}}, 3)},
        {"textShadow", 13, &P::textShadow, 1, yesNo(kTextGroup, "文字の影")},
        {"bgmOn", 17, &P::bgmOn, 1, check(kSoundGroup, "", "ＢＧＭ")},
        {"bgmVolume", 32, &P::bgmVolume, 50, slider(kSoundGroup, "", 100, min, max, true)},
        {"voiceOn", 15, &P::voiceOn, 1, check(kSoundGroup, "", "音声")},
        {"voiceVolume", 24, &P::voiceVolume, 50, slider(kSoundGroup, "", 100, min, max, true)},
        {"seOn", 14, &P::seOn, 1, check(kSoundGroup, "", "効果音")},
        {"seVolume", 20, &P::seVolume, 50, slider(kSoundGroup, "", 100, min, max, true)},
        {"envOn", 16, &P::envOn, 1, check(kSoundGroup, "", "環境音")},
        {"envVolume", 28, &P::envVolume, 50, slider(kSoundGroup, "", 100, min, max, true)},
        {"femaleVoices", 37, &P::femaleVoices, 1, yesNo(kSoundGroup, "女性キャラ音声")},
        {"maleVoices", 36, &P::maleVoices, 1, yesNo(kSoundGroup, "男性キャラ音声")},
        {"stopVoiceOnPage", 38, &P::stopVoiceOnPage, 1,
         yesNo(kSoundGroup, "改ページ時の音声", "止める", "止めない")},
        {"fullScreen", 39, &P::fullScreen, 0,
         radio(kDisplayGroup, "画面モード", {{{0, "ウィンドウ"}, {1, "フルスクリーン"}, {}}}, 2)},
        {"screenEffects", 40, &P::screenEffects, 1, yesNo(kDisplayGroup, "画面効果")},
        {"textColour", 41, &P::textColour, 0, yesNo(kDisplayGroup, "テキストカラー")},
        {"hideCursor", 42, &P::hideCursor, 0,
         yesNo(kDisplayGroup, "マウスカーソル", "消す", "消さない")},
        {"titleChapter", 43, &P::titleChapter, 0,
         check(kDisplayGroup, "タイトルバー表示", "章タイトル")},
        {"titlePlayTime", 44, &P::titlePlayTime, 0, check(kDisplayGroup, "", "プレイ時間", true)},
        {"skipAll", 45, &P::skipAll, 0,
         yesNo(kSkipGroup, "スキップするメッセージ", "全て", "既読のみ")},
        {"stopSkipAfterChoice", 46, &P::stopSkipAfterChoice, 1,
         yesNo(kSkipGroup, "選択肢後のスキップ解除", "する", "しない")},
        {"bossKeyMode", 47, &P::bossKeyMode, 0,
         radio(kBossKeyGroup, "",
               {{{0, "タスクトレイに格納"},
                 {1, "最小化してメモ帳に擬態"},
                 {2, "クイックセーブして終了"}}},
               3)},
    }};
}();
// The input assignments: one action code byte per input (ButtonInput), then 3 reserved bytes.
inline constexpr size_t kButtonActionsOffset = 308;
static_assert(kButtonActionsOffset + kButtonActionCount + 3 == kPreferencesSize);

} // namespace velmira
