// The yes-or-no question: a GTK message dialog of the GTK module, or SDL's own message box
// where the module cannot be loaded or GTK cannot start (no X display for it).
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace velmira::platform {

class GtkPieces;
class SdlWindow;

class SdlDialogs final : public Dialogs {
  public:
    SdlDialogs(GtkPieces& gtk, SdlWindow& owner) : gtk_(gtk), owner_(owner) {}

    // Modal, above the game window, "はい" is the default button. Keys, clicks and close
    // requests that reach the game window while the question is open are dropped, as for
    // a disabled owner.
    bool askYesNo(std::string_view caption, std::string_view text) override;

  private:
    bool askWithSdl(const std::string& caption, const std::string& text);

    GtkPieces& gtk_;
    SdlWindow& owner_;
};

} // namespace velmira::platform
