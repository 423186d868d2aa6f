// The player's requests as numbers: the action codes every waiting loop and screen reads
// (1 click, 2 OK/advance, ... 28 full screen; the configuration dialog lists them by these
// numbers), and the raw codes of the assignable inputs that the preference
// `buttonActions` translates into actions.
#pragma once

#include <cstdint>

namespace velmira {

// Action codes (the configuration dialog lists them by these numbers).
enum Action : int32_t {
    kActionNone = 0,
    kActionClick = 1,
    kActionOk = 2, // OK / advance the text
    kActionCancel = 3,
    kActionAdvance = 4,
    kActionLeft = 5,
    kActionRight = 6,
    kActionUp = 7,
    kActionDown = 8,
    kActionPageUp = 9,
    kActionPageDown = 10,
    kActionMenu = 11,
    kActionHideWindow = 12,
    kActionQuickLog = 13, // named, but nothing produces or serves it
    kActionBacklog = 14,
    kActionSkipMode = 15,
    kActionAutoMode = 16,
    kActionQuickSave = 17,
    kActionQuickLoad = 18,
    kActionTitle = 19,
    kActionSave = 20,
    kActionLoad = 21,
    kActionConfig = 22,
    kActionNavigation = 23, // named, but nothing produces or serves it
    kActionBossKey = 24,
    kActionQuit = 25,
    kActionToggleScreen = 26,
    kActionWindowMode = 27,
    kActionFullScreen = 28,
    kActionCount = 29,
};

// Raw codes of the assignable inputs.
enum RawCode : int32_t {
    kRawRightButton = 30,
    kRawMiddleButton = 31,
    kRawWheelAway = 32,
    kRawWheelToward = 33,
    kRawSpace = 34,
    kRawAltAlone = 35,
    kRawF1 = 36,   // F1-F12: 36-47
    kRawPad1 = 48, // pad buttons 1-8: 48-55
};

} // namespace velmira
