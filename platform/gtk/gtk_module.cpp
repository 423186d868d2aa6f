// The module velmira-gtk.so: the GTK pieces of the window backend behind one entry function
// (platform/gtk/gtk_toolkit.h), GTK started by the first of them that is used.
#include <memory>
#include <string>

#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_form_dialog.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/gtk_runtime.h"
#include "platform/gtk/gtk_toolkit.h"
#include "platform/gtk/gtk_tray_icon.h"

namespace velmira::platform {
namespace {

class Toolkit final : public GtkToolkit {
  public:
    // runtime_ is declared before form_, menu_ and tray_, so it is constructed first and each of
    // them receives a built runtime; all three also take the host for the game window.
    Toolkit(GtkHost& host, std::string windowClass)
        : host_(host), runtime_(std::move(windowClass)), form_(runtime_, host),
          menu_(runtime_, host), tray_(runtime_, host) {}
    // The tray icon is removed and the kept form window destroyed here, before any member is
    // destroyed; runtime_ outlives both, since members go in reverse order.
    ~Toolkit() override {
        tray_.remove();
        form_.close();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    bool ready() override { return runtime_.ready(); }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        // Shares the same runtime as the form, menu and tray.
        return askYesNoWithGtk(runtime_, host_.gameWindow(), caption, text);
    }
    FormDialog& formDialog() override { return form_; }
    void closeForm() override { form_.close(); }
    PopupMenu& popupMenu() override { return menu_; }
    TrayIcon& trayIcon() override { return tray_; }

  private:
    GtkHost& host_;
    GtkRuntime runtime_;
    GtkFormDialog form_;
    GtkPopupMenu menu_;
    GtkTrayIcon tray_;
};

} // namespace
} // namespace velmira::platform

// Returns null when the caller's version differs from kGtkModuleVersion or host is null; otherwise
// the caller gets a toolkit allocated with new.
extern "C" __attribute__((visibility("default"))) velmira::platform::GtkToolkit*
velmira_gtk_module(int version, velmira::platform::GtkHost* host, const char* windowClass) {
    if (version != velmira::platform::kGtkModuleVersion || !host) return nullptr;
    // A null window class becomes an empty string.
    return new velmira::platform::Toolkit(*host, windowClass ? windowClass : "");
}
