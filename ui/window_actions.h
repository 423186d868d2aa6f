// The system actions the main window carries out: the boss key, the back-to-title and quit
// requests, the screen modes. The main window (app/main_window.h) implements them.
#pragma once

#include <cstdint>

namespace velmira {

class WindowActions {
  public:
    virtual ~WindowActions() = default;
    // The boss key, as the player's preference says.
    virtual void bossKey() = 0;
    // Asks whether to go back to the title; true for yes.
    virtual bool confirmBackToTitle() = 0;
    // Posts the close request (the quit question follows).
    virtual void requestClose() = 0;
    // The screen-mode actions (26-28); true when the action was one of them.
    virtual bool serveScreenModeAction(int32_t action) = 0;
};

} // namespace velmira
