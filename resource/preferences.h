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

// One preference of the record, declared once: its name (the settings dialog's control
// and the timeline's `dialog set` name), where it sits in the file (a little-endian
// 32-bit number, or one byte; a flag byte is on when it is not 0), its default and the
// field that holds it. The record's bytes, the defaults, the read-back and the dialog's
// values all go through this table.
struct PreferenceField {
    using Member = std::variant<int32_t UserPreferences::*, uint8_t UserPreferences::*,
                                bool UserPreferences::*>;
    std::string_view name;
    size_t offset = 0;
    Member member;
    int32_t defaultValue = 0;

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

// The preferences in the settings dialog's order. The record's bytes 18-19 and 48-307
// are reserved (0); the input assignments follow at kButtonActionsOffset.
inline const std::array<PreferenceField, 25> kPreferenceFields = {{
    {"textSpeedUnread", 0, &UserPreferences::textSpeedUnread, 2},
    {"textSpeedRead", 4, &UserPreferences::textSpeedRead, 2},
    {"autoSpeed", 8, &UserPreferences::autoSpeed, 5},
    {"font", 12, &UserPreferences::font, 0},
    {"textShadow", 13, &UserPreferences::textShadow, 1},
    {"bgmOn", 17, &UserPreferences::bgmOn, 1},
    {"bgmVolume", 32, &UserPreferences::bgmVolume, 50},
    {"voiceOn", 15, &UserPreferences::voiceOn, 1},
    {"voiceVolume", 24, &UserPreferences::voiceVolume, 50},
    {"seOn", 14, &UserPreferences::seOn, 1},
    {"seVolume", 20, &UserPreferences::seVolume, 50},
    {"envOn", 16, &UserPreferences::envOn, 1},
    {"envVolume", 28, &UserPreferences::envVolume, 50},
    {"femaleVoices", 37, &UserPreferences::femaleVoices, 1},
    {"maleVoices", 36, &UserPreferences::maleVoices, 1},
    {"stopVoiceOnPage", 38, &UserPreferences::stopVoiceOnPage, 1},
    {"fullScreen", 39, &UserPreferences::fullScreen, 0},
    {"screenEffects", 40, &UserPreferences::screenEffects, 1},
    {"textColour", 41, &UserPreferences::textColour, 0},
    {"hideCursor", 42, &UserPreferences::hideCursor, 0},
    {"titleChapter", 43, &UserPreferences::titleChapter, 0},
    {"titlePlayTime", 44, &UserPreferences::titlePlayTime, 0},
    {"skipAll", 45, &UserPreferences::skipAll, 0},
    {"stopSkipAfterChoice", 46, &UserPreferences::stopSkipAfterChoice, 1},
    {"bossKeyMode", 47, &UserPreferences::bossKeyMode, 0},
}};
// The input assignments: one action code byte per input (ButtonInput), then 3 reserved bytes.
inline constexpr size_t kButtonActionsOffset = 308;
static_assert(kButtonActionsOffset + kButtonActionCount + 3 == kPreferencesSize);

} // namespace velmira
