// Text entry: typing into a field of the engine's own, through the desktop's input method.
// An optional capability: where the platform has none, no field can be edited.
//
// Between start() and stop() the keyboard types text: what the player typed, or what the
// input method composed and committed, arrives as TextInput events (UTF-8), and while the
// input method composes, its text with its cursor arrives as TextEditing events (an empty
// one when composing ended without a commit). Keys still arrive as KeyDown and KeyUp, so
// the field handles Return, Escape, Backspace and the arrows itself; a key the input
// method used while composing does not arrive. Outside a field the input method stays
// away from the game's keys.
#pragma once

#include "platform/window.h"

namespace velmira::platform {

class TextEntry {
  public:
    virtual ~TextEntry() = default;
    // Starts taking text for a field at `area` of the window's client area (frame
    // pixels): the input method shows its candidate window beside it. Called again, it
    // moves the field.
    virtual void start(const FrameRect& area) = 0;
    // Stops taking text; keys go to the game alone again.
    virtual void stop() = 0;
};

} // namespace velmira::platform
