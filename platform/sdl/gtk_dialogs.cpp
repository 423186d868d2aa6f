/*
 * Asks a yes/no question with a GTK message dialog when the GTK runtime is ready, and with SDL's
 * message box otherwise; both use fixed Japanese answers and make yes the default. The GTK path
 * widens the dialog to fit its caption in a title bar, makes the game window its owner and runs it
 * through the runtime's modal call. The SDL path calls GtkRuntime::dropInputSinceModal once the
 * box has closed.
 */
#include "platform/sdl/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace velmira::platform {
namespace {

// The answers, in the game's language whatever the locale of the desktop.
constexpr char kYes[] = "はい";
constexpr char kNo[] = "いいえ";

// The width the caption takes in a title bar (bold, as title bars draw it), with room for
// the bar's own buttons and edges; at most most of the screen the dialog is on.
int captionWidth(GtkWidget* dialog, const std::string& caption) {
    constexpr int kTitleBarRoom = 160;
    PangoLayout* layout = gtk_widget_create_pango_layout(dialog, caption.c_str());
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, bold);
    // The layout keeps its own reference to the list, so this one can be released.
    pango_attr_list_unref(bold);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    // The area stays zero when there is no primary monitor, and the width is then not capped.
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr)
        gdk_monitor_get_workarea(monitor, &area);
    const int room = width + kTitleBarRoom;
    // Caption 300 px: room is 460; on a 400 px work area the result is min(460, 360) = 360.
    return area.width > 0 ? std::min(room, area.width * 9 / 10) : room;
}

} // namespace

bool GtkDialogs::askYesNo(std::string_view caption, std::string_view text) {
    const std::string c(caption), t(text);
    if (gtk_.ready()) return askWithGtk(c, t);
    const bool yes = askWithSdl(c, t);
    GtkRuntime::dropInputSinceModal();
    return yes;
}

bool GtkDialogs::askWithGtk(const std::string& caption, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    // "No" is added first, so the buttons read no, then yes.
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), kNo, GTK_RESPONSE_NO, kYes, GTK_RESPONSE_YES,
                           nullptr);
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    // A height of -1 keeps the dialog's natural height.
    gtk_widget_set_size_request(dialog, captionWidth(dialog, caption), -1);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    // The dialog is realized before setOwner so that it has a native window to tie to the game
    // window.
    gtk_widget_realize(dialog);
    gtk_.setOwner(dialog, owner_.handle());
    // The dialog is destroyed inside the modal call, so any response other than yes, including
    // closing it, counts as no.
    const gint response = gtk_.runModal(owner_.handle(), [dialog] {
        const gint r = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return r;
    });
    return response == GTK_RESPONSE_YES;
}

bool GtkDialogs::askWithSdl(const std::string& caption, const std::string& text) {
    enum : int { kNoId = 0, kYesId = 1 };
    // Return picks yes and Escape picks no.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYesId, kYes},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNoId, kNo},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = owner_.handle();
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = kNoId;
    // A box that cannot be shown counts as no.
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
    return chosen == kYesId;
}

} // namespace velmira::platform
