// Forms on X11: a GTK 3 dialog over the game window, one notebook tab per page, a framed
// box per group and a widget per control (a scale between its two end texts, a check
// button, a row of radio buttons, a drop-down list, a push button, a label). Every
// change the player makes is stored into the form and reported to the handler; after
// each call of the handler every widget is shown again from the form, silently. Like the
// quit question and the popup menu, it runs a loop of its own during which the game
// window keeps answering its window manager and after which the input it received is
// dropped. The dialog's window is kept, hidden, between runs: a form of the same shape
// (the same pages, groups and controls, whatever their values) opens in it again.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/form_dialog.h"

namespace velmira::platform {

class GtkRuntime;
class GtkHost;
struct GtkFormSession;

class GtkFormDialog final : public FormDialog {
  public:
    GtkFormDialog(GtkRuntime& gtk, GtkHost& owner);
    ~GtkFormDialog() override;
    GtkFormDialog(const GtkFormDialog&) = delete;
    GtkFormDialog& operator=(const GtkFormDialog&) = delete;

    // OK gives Ok; the cancel button, Esc, the numeric pad's "+" and the dialog's close
    // button give Cancel. A quit request (SIGTERM, SIGINT) gives Quit and stays queued
    // for the engine; so does the window manager's close request of the game window,
    // which the engine then answers as it always does. Where GTK cannot start the form
    // is not shown and counts as cancelled.
    FormResult run(Form& form, FormHandler& handler) override;
    // Starts GTK and builds the form's window, hidden, its style and text laid out.
    void prepare(const Form& form) override;
    // Destroys the window kept from the last run (before the game window goes).
    void close();

  private:
    GtkRuntime& gtk_;
    GtkHost& owner_;
    std::unique_ptr<GtkFormSession> kept_; // the last form's window, hidden
};

// Where a page's groups go, as the index of the first group of each column: the groups
// keep their order, down each column and then on to the next. One column where they fit
// the height; else the fewest columns (up to maxColumns) that fit both the width and the
// height, the cuts chosen for the lowest page; where no arrangement fits the height, the
// lowest of those that fit the width; where none fits the width, one column.
struct FormGroupSize {
    int width = 0, height = 0;
};
std::vector<size_t> formColumns(std::span<const FormGroupSize> groups, int width, int height,
                                int spacing, size_t maxColumns);

} // namespace velmira::platform
