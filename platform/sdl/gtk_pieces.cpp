/*
 * Opens the GTK module the first time a piece asks for it, and serves the module the game window's
 * needs. toolkit() makes one attempt. It looks up the module's entry and calls it with the
 * expected version, this host and the window class. A missing entry or a null result leaves
 * toolkit_ null for the rest of the run, and the note hears why once. The private host methods
 * hand the module's requests on to the window and the event queue.
 */
#include "platform/sdl/gtk_pieces.h"

#include <utility>

#include "platform/modules.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"

namespace velmira::platform {

GtkPieces::GtkPieces(std::string windowClass, SdlWindow& window, SdlEventQueue& events,
                     std::function<void(std::string_view)> note)
    : windowClass_(std::move(windowClass)), window_(window), events_(events),
      note_(std::move(note)) {}

GtkPieces::~GtkPieces() {
    close();
}

GtkToolkit* GtkPieces::toolkit() {
    // tried_ is set before the attempt, so a failed load is never retried and the note is called
    // at most once.
    if (tried_) return toolkit_.get();
    tried_ = true;
    std::string why;
    auto entry = reinterpret_cast<GtkModuleEntry>(moduleEntry("gtk", kGtkModuleEntry, why));
    if (entry) {
        toolkit_.reset(entry(kGtkModuleVersion, this, windowClass_.c_str()));
        // A null from an entry that was found is reported as a version mismatch; why otherwise
        // keeps what moduleEntry wrote.
        if (!toolkit_) why = "velmira-gtk.so is of another version of the program";
    }
    if (!toolkit_ && note_)
        note_("dialogs, menu and tray icon: " + why +
              "; questions are asked in plain message boxes, the rest is not shown");
    return toolkit_.get();
}

void GtkPieces::close() {
    // Nothing to remove where the module was never opened or failed to open.
    if (!toolkit_) return;
    toolkit_->trayIcon().remove();
    toolkit_->closeForm();
}

SDL_Window* GtkPieces::gameWindow() const {
    return window_.handle();
}

void GtkPieces::repaintGame() {
    window_.repaint();
}

void GtkPieces::fromFrame(int32_t& x, int32_t& y) const {
    window_.fromFrame(x, y);
}

void GtkPieces::trayClicked() {
    events_.postTrayClick();
}

void GtkPieces::setSideLoop(std::function<void()> work) {
    events_.setSideLoop(std::move(work));
}

} // namespace velmira::platform
