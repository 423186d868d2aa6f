// The action codes (1 click, 2 OK/advance, ... 28 full screen): what every waiting loop
// and screen reads, and what the preference `buttonActions` stores for each input, so the
// preferences' defaults name them too.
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
    kActionHistory = 14,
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

} // namespace velmira
