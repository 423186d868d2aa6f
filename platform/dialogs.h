// Modal message boxes owned by the main window.
#pragma once

#include <string_view>

namespace velmira::platform {

// The answers, in the game's language whatever the locale of the desktop (UTF-8).
inline constexpr char kYesAnswer[] = "はい";
inline constexpr char kNoAnswer[] = "いいえ";

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A yes-or-no question with the buttons "はい" and "いいえ" whatever the locale, "はい"
    // the default, the caption (the game's title) whole in its title bar; true only for
    // "はい". Texts are UTF-8.
    virtual bool askYesNo(std::string_view caption, std::string_view text) = 0;
};

} // namespace velmira::platform
