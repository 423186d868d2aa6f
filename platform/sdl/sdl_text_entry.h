// Text entry on SDL2: SDL's text input, which under X11 talks to the desktop's input
// method (IBus or Fcitx over D-Bus, else XIM). Outside a field it stays stopped, so the
// input method never sees the game's keys. The field's rectangle goes to SDL in window
// coordinates (through the window's scale and border), and the input method places its
// candidate window beside it. The events (SDL_TEXTINPUT, SDL_TEXTEDITING and, for
// composing text longer than SDL's 32-byte event, SDL_TEXTEDITING_EXT) are translated by
// SdlEventQueue.
#pragma once

#include "platform/sdl/sdl_window.h"
#include "platform/text_entry.h"

namespace velmira::platform {

class SdlTextEntry final : public TextEntry {
  public:
    explicit SdlTextEntry(SdlWindow& window) : window_(window) {}
    ~SdlTextEntry() override { stop(); }
    SdlTextEntry(const SdlTextEntry&) = delete;
    SdlTextEntry& operator=(const SdlTextEntry&) = delete;

    void start(const FrameRect& area) override;
    void stop() override;

  private:
    SdlWindow& window_;
    bool started_ = false;
};

} // namespace velmira::platform
