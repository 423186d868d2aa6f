// The window backend's side of the GTK module (platform/gtk/gtk_toolkit.h): the module is
// opened the first time a GTK piece is needed - a question, the settings dialog or its
// preparation in idle time, the popup menu, the tray icon - never at start-up, so that the
// program starts without loading or binding GTK. Where the module, or a library it needs,
// cannot be loaded, the note hears why once and each piece takes its failure path: the
// question is asked in SDL's own message box, the settings dialog is not offered, the menu
// counts as dismissed and the tray icon as absent (the boss key then minimises).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gtk/gtk_toolkit.h"
#include "platform/popup_menu.h"
#include "platform/tray_icon.h"

namespace velmira::platform {

class SdlEventQueue;
class SdlWindow;

class GtkPieces final : private GtkHost {
  public:
    GtkPieces(std::string windowClass, SdlWindow& window, SdlEventQueue& events,
              std::function<void(std::string_view)> note);
    ~GtkPieces();
    GtkPieces(const GtkPieces&) = delete;
    GtkPieces& operator=(const GtkPieces&) = delete;

    // The module's pieces, the module opened the first time; null where it cannot be.
    GtkToolkit* toolkit();
    // The module opened and GTK started (the first call starts it).
    bool ready() {
        GtkToolkit* pieces = toolkit();
        return pieces && pieces->ready();
    }
    // The tray icon removed and the kept form window destroyed, where the module was
    // opened (before the game window goes).
    void close();

  private:
    SDL_Window* gameWindow() const override;
    void repaintGame() override;
    void fromFrame(int32_t& x, int32_t& y) const override;
    void trayClicked() override;
    void setSideLoop(std::function<void()> work) override;

    std::string windowClass_;
    SdlWindow& window_;
    SdlEventQueue& events_;
    std::function<void(std::string_view)> note_;
    bool tried_ = false;
    std::unique_ptr<GtkToolkit> toolkit_;
};

// The popup menu of the module, opened when a menu is first shown.
class ModulePopupMenu final : public PopupMenu {
  public:
    explicit ModulePopupMenu(GtkPieces& gtk) : gtk_(gtk) {}
    int32_t track(const std::vector<PopupMenuItem>& items, int32_t x, int32_t y) override {
        GtkToolkit* pieces = gtk_.toolkit();
        return pieces ? pieces->popupMenu().track(items, x, y) : 0;
    }

  private:
    GtkPieces& gtk_;
};

// The tray icon of the module, opened when the icon is first shown.
class ModuleTrayIcon final : public TrayIcon {
  public:
    explicit ModuleTrayIcon(GtkPieces& gtk) : gtk_(gtk) {}
    bool add(const IconImage& icon, std::string_view tipUtf8) override {
        GtkToolkit* pieces = gtk_.toolkit();
        if (!pieces) return false;
        icon_ = &pieces->trayIcon();
        return icon_->add(icon, tipUtf8);
    }
    void remove() override {
        if (icon_) icon_->remove();
    }
    bool shown() const override { return icon_ && icon_->shown(); }

  private:
    GtkPieces& gtk_;
    TrayIcon* icon_ = nullptr; // the module's, once an icon was asked for
};

} // namespace velmira::platform
