// Editing a saved game's memo in place: the save/load screen leaves a field for it below
// the slot's description, at (148, 522), 609 x 20 pixels. The screen asks for the edit and
// writes the slot's header back when the player confirmed it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmira {

class MemoEdit {
  public:
    static constexpr size_t kMaxBytes = 256;

    virtual ~MemoEdit() = default;
    // Opens the field over the screen holding memo (Shift-JIS) and lets the player edit it
    // until Enter, Tab or a mouse button pressed on the window confirms, or Esc cancels.
    // The new memo (Shift-JIS, at most kMaxBytes, cut on a character boundary) when the
    // edit was confirmed; nothing when it was cancelled or the program quit meanwhile.
    virtual std::optional<std::string> edit(std::string_view memo) = 0;
};

} // namespace velmira
