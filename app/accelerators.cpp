#include "app/accelerators.h"

#include <array>
#include <span>

#include "app/input_state.h"

namespace velmira {
namespace {

using platform::Key;
using platform::kModAlt;
using platform::kModShift;

struct Accelerator {
    Key key = Key::None;
    uint8_t modifiers = 0; // platform::Modifier bits that must be held, no more
    int32_t code = 0;      // an action code (1-28) or a raw code (34 space, 35 Alt, 36-47)
    // The key as the right-click menu shows it beside the action (Shift-JIS), on the one
    // shortcut of the action the menu names; null on the others.
    const char* caption = nullptr;
};

// Application key, Alt+Enter, the assignable keys (raw codes that the preference
// `buttonActions` translates later), and the engine's own keys (ui/actions.h).
constexpr std::array kGlobal = {
    Accelerator{Key::Menu, 0, kActionMenu},
    Accelerator{Key::Return, kModAlt, kActionToggleScreen},
    Accelerator{Key::Space, 0, kRawSpace},
    Accelerator{Key::AltLeft, 0, kRawAltAlone},
    Accelerator{Key::AltRight, 0, kRawAltAlone},
    Accelerator{Key::F1, 0, kRawF1 + 0},
    Accelerator{Key::F2, 0, kRawF1 + 1},
    Accelerator{Key::F3, 0, kRawF1 + 2},
    Accelerator{Key::F4, 0, kRawF1 + 3},
    Accelerator{Key::F5, 0, kRawF1 + 4},
    Accelerator{Key::F6, 0, kRawF1 + 5},
    Accelerator{Key::F7, 0, kRawF1 + 6},
    Accelerator{Key::F8, 0, kRawF1 + 7},
    Accelerator{Key::F9, 0, kRawF1 + 8},
    Accelerator{Key::F10, 0, kRawF1 + 9},
    Accelerator{Key::F11, 0, kRawF1 + 10},
    Accelerator{Key::F12, 0, kRawF1 + 11},
    // The engine's own: V turns self-voicing on and off, Shift+B rollback (letters the
    // design leaves free; B alone goes back a page, kGame).
    Accelerator{static_cast<Key>('V'), 0, kEngineKeySelfVoicing},
    Accelerator{static_cast<Key>('B'), kModShift, kEngineKeyRollback},
};

// The script's and the choice menu's shortcuts to the system actions. Numpad + opens the
// configuration although the shortcut list the player reads calls it "auto".
constexpr std::array kGame = {
    Accelerator{Key::Escape, 0, kActionConfig, "ESC"},
    Accelerator{Key::KpAdd, 0, kActionConfig},
    Accelerator{Key::Tab, 0, kActionHideWindow, "TAB"},
    Accelerator{Key::KpSubtract, 0, kActionHideWindow},
    Accelerator{Key::Backspace, 0, kActionHistory, "BS"},
    Accelerator{Key::Insert, 0, kActionQuickSave, "INS"},
    Accelerator{Key::Kp0, 0, kActionQuickSave},
    Accelerator{Key::Delete, 0, kActionQuickLoad},
    Accelerator{Key::Home, 0, kActionSave, "HOME"},
    Accelerator{Key::Kp7, 0, kActionSave},
    Accelerator{Key::End, 0, kActionLoad, "END"},
    Accelerator{Key::Kp1, 0, kActionLoad},
    Accelerator{Key::KpMultiply, 0, kActionAutoMode},
    Accelerator{Key::KpDivide, 0, kActionSkipMode},
    Accelerator{Key::Down, kModShift, kActionAutoMode, "Shift + \x81\xab"},  // ↓
    Accelerator{Key::Right, kModShift, kActionSkipMode, "Shift + \x81\xa8"}, // →
    Accelerator{Key::Home, kModShift, kActionTitle, "Shift + HOME"},
    // The engine's own: back one page while rollback is on (nothing while it is off).
    Accelerator{static_cast<Key>('B'), 0, kActionRollBack},
};

// A message waiting for the page: advance, the history, and left and right.
constexpr std::array kMessage = {
    Accelerator{Key::Return, 0, kActionOk},      Accelerator{Key::Down, 0, kActionOk},
    Accelerator{Key::Kp2, 0, kActionOk},         Accelerator{Key::Up, 0, kActionHistory},
    Accelerator{Key::PageUp, 0, kActionHistory}, Accelerator{Key::Kp8, 0, kActionHistory},
    Accelerator{Key::Kp9, 0, kActionHistory},    Accelerator{Key::Left, 0, kActionLeft},
    Accelerator{Key::Kp4, 0, kActionLeft},       Accelerator{Key::Right, 0, kActionRight},
    Accelerator{Key::Kp6, 0, kActionRight},
};

// The choice menu: choose, the history, and the four arrows that move between choices.
constexpr std::array kChoice = {
    Accelerator{Key::Return, 0, kActionOk},   Accelerator{Key::PageUp, 0, kActionHistory},
    Accelerator{Key::Kp9, 0, kActionHistory}, Accelerator{Key::Left, 0, kActionLeft},
    Accelerator{Key::Kp4, 0, kActionLeft},    Accelerator{Key::Right, 0, kActionRight},
    Accelerator{Key::Kp6, 0, kActionRight},   Accelerator{Key::Up, 0, kActionUp},
    Accelerator{Key::Kp8, 0, kActionUp},      Accelerator{Key::Down, 0, kActionDown},
    Accelerator{Key::Kp2, 0, kActionDown},
};

// The system screens (history, save/load, a playing movie, the hidden message window).
constexpr std::array kScreen = {
    Accelerator{Key::Return, 0, kActionOk},
    Accelerator{Key::Escape, 0, kActionCancel},
    Accelerator{Key::Backspace, 0, kActionCancel},
    Accelerator{Key::Tab, 0, kActionCancel},
    Accelerator{Key::Left, 0, kActionLeft},
    Accelerator{Key::Kp4, 0, kActionLeft},
    Accelerator{Key::Right, 0, kActionRight},
    Accelerator{Key::Kp6, 0, kActionRight},
    Accelerator{Key::Up, 0, kActionUp},
    Accelerator{Key::Kp8, 0, kActionUp},
    Accelerator{Key::Down, 0, kActionDown},
    Accelerator{Key::Kp2, 0, kActionDown},
    Accelerator{Key::PageUp, 0, kActionPageUp},
    Accelerator{Key::Kp9, 0, kActionPageUp},
    Accelerator{Key::PageDown, 0, kActionPageDown},
    Accelerator{Key::Kp3, 0, kActionPageDown},
};

// The shortcut the window system serves itself: closing the window quits (after asking).
// The menu shows it; no table translates it.
constexpr Accelerator kWindowClose{Key::F4, kModAlt, kActionQuit, "Alt+F4"};

// The modifier bit a modifier key sets itself (0 for other keys).
uint8_t ownModifier(Key key) {
    switch (key) {
    case Key::ControlLeft:
    case Key::ControlRight:
        return platform::kModCtrl;
    case Key::ShiftLeft:
    case Key::ShiftRight:
        return kModShift;
    case Key::AltLeft:
    case Key::AltRight:
        return kModAlt;
    default:
        return 0;
    }
}

int32_t lookUp(std::span<const Accelerator> table, Key key, uint8_t modifiers) {
    for (const Accelerator& a : table)
        if (a.key == key && a.modifiers == modifiers) return a.code;
    return 0;
}

} // namespace

const char* menuShortcutCaption(int32_t action, Key* key, uint8_t* modifiers) {
    const auto found = [&](const Accelerator& a) {
        if (key) *key = a.key;
        if (modifiers) *modifiers = a.modifiers;
        return a.caption;
    };
    for (const auto table :
         {std::span<const Accelerator>(kGlobal), std::span<const Accelerator>(kGame)})
        for (const Accelerator& a : table)
            if (a.code == action && a.caption) return found(a);
    if (action == kWindowClose.code) return found(kWindowClose);
    return nullptr;
}

bool isAuthorReloadKey(Key key, uint8_t modifiers) {
    return key == static_cast<Key>('R') && modifiers == 0;
}

int32_t translateKey(InputContext context, Key key, uint8_t modifiers) {
    modifiers &= static_cast<uint8_t>(~ownModifier(key));
    if (const int32_t code = lookUp(kGlobal, key, modifiers)) return code;
    switch (context) {
    case InputContext::Game:
        if (const int32_t code = lookUp(kGame, key, modifiers)) return code;
        return lookUp(kMessage, key, modifiers);
    case InputContext::ChoiceMenu:
        if (const int32_t code = lookUp(kGame, key, modifiers)) return code;
        return lookUp(kChoice, key, modifiers);
    case InputContext::SystemScreen:
        return lookUp(kScreen, key, modifiers);
    }
    return 0;
}

} // namespace velmira
