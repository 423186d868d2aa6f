// The GTK pieces of the window backend - the yes-or-no question, the form dialog, the
// popup menu and the tray icon - as the module velmira-gtk.so hands them out. The module is
// the only part of the program that links GTK; the window backend opens it the first time
// one of them is needed (platform/sdl/gtk_pieces.h), so that start-up neither loads nor
// binds the toolkit. This header names no GTK type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/form_dialog.h"
#include "platform/popup_menu.h"
#include "platform/tray_icon.h"

struct SDL_Window;

namespace velmira::platform {

// What the GTK pieces ask of the window backend.
class GtkHost {
  public:
    // The game window; null while there is none.
    virtual SDL_Window* gameWindow() const = 0;
    // The game window draws its last frame again (where a dialog uncovered it).
    virtual void repaintGame() = 0;
    // A point in frame pixels as a point of the window's client area (its scale and
    // full-screen border).
    virtual void fromFrame(int32_t& x, int32_t& y) const = 0;
    // The tray icon was clicked (on GTK's loop, on the main thread).
    virtual void trayClicked() = 0;
    // Work the event queue does whenever it waits (empty: none): GTK's loop, turned while
    // the tray icon shows.
    virtual void setSideLoop(std::function<void()> work) = 0;

  protected:
    ~GtkHost() = default;
};

class GtkToolkit {
  public:
    virtual ~GtkToolkit() = default;
    // Starts GTK the first time (false for good where it cannot start, as without an X
    // display for it).
    virtual bool ready() = 0;
    // The question as a GTK message dialog over the game window ("はい" the default);
    // GTK ready.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    virtual FormDialog& formDialog() = 0;
    // Destroys the form's window kept from the last run (before the game window goes).
    virtual void closeForm() = 0;
    virtual PopupMenu& popupMenu() = 0;
    virtual TrayIcon& trayIcon() = 0;
};

// The module's entry function: the toolkit (the caller owns it) for the layout of
// kGtkModuleVersion only, else null. windowClass (UTF-8; empty: GTK's default): the class
// of GTK's windows, the game window's own.
inline constexpr char kGtkModuleEntry[] = "velmira_gtk_module";
inline constexpr int kGtkModuleVersion = 1;
using GtkModuleEntry = GtkToolkit* (*)(int version, GtkHost* host, const char* windowClass);

} // namespace velmira::platform
