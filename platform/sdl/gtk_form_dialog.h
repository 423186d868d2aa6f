// Forms on X11: a GTK 3 dialog over the game window, one notebook tab per page, a framed
// box per group and a widget per control (a scale between its two end texts, a check
// button, a row of radio buttons, a drop-down list, a push button, a label). Every
// change the player makes is stored into the form and reported to the handler; after
// each call of the handler every widget is shown again from the form, silently. Like the
// quit question and the popup menu, it runs a loop of its own during which the game
// window keeps answering its window manager and after which the input it received is
// dropped.
#pragma once

#include "platform/form_dialog.h"

namespace velmira::platform {

class GtkRuntime;
class SdlWindow;

class GtkFormDialog final : public FormDialog {
  public:
    GtkFormDialog(GtkRuntime& gtk, SdlWindow& owner) : gtk_(gtk), owner_(owner) {}

    // OK gives Ok; the cancel button, Esc, the numeric pad's "+" and the dialog's close
    // button give Cancel. A quit request (SIGTERM, SIGINT) gives Quit and stays queued
    // for the engine; so does the window manager's close request of the game window,
    // which the engine then answers as it always does. Where GTK cannot start the form
    // is not shown and counts as cancelled.
    FormResult run(Form& form, FormHandler& handler) override;

  private:
    GtkRuntime& gtk_;
    SdlWindow& owner_;
};

} // namespace velmira::platform
