// The player's requests as numbers: the action codes every waiting loop and screen reads
// (1 click, 2 OK/advance, ... 28 full screen; the configuration dialog lists them by these
// numbers), and the raw codes of the assignable inputs that the preference
// `buttonActions` translates into actions.
#pragma once

#include <cstdint>

#include "resource/action_codes.h"

namespace velmira {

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

// The engine's own keys: what the game's design has no action for. The pump serves them
// where it reads the key, in every waiting loop, and they never become a pending action.
enum EngineKey : int32_t {
    kEngineKeySelfVoicing = 60, // V: self-voicing on or off
    kEngineKeyRollback = 61,    // Shift+B: rollback on or off
};
constexpr bool isEngineKey(int32_t code) {
    return code == kEngineKeySelfVoicing || code == kEngineKeyRollback;
}

// An author's run (velmira --dev) only: R reads the game's files again and resumes
// where the player was. The pump asks for it (InputState::requestReload) and it is the
// pending action of every poll outside the system screens until the story's waiting loops
// (a page, a choice) serve it as they serve a load, so the step loop unwinds and resumes
// at the reloaded positions. Without --dev no key gives it.
inline constexpr int32_t kAuthorActionReload = 62;

// The engine's own action, which the game's design has none for: back one page (B, and the
// wheel away from the player, while rollback is on). It is a pending action of a page or a
// choice menu, served with the system actions, since it leaves the page as a load does.
inline constexpr int32_t kActionRollBack = 63;

} // namespace velmira
