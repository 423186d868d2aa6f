/*
 * Asks a yes-or-no question in a modal GTK message dialog and returns true only for the yes
 * answer. captionWidth measures the caption in bold with Pango and widens the dialog so the title
 * bar can show it. The dialog is then tied to the game window and run inside the runtime's modal
 * loop.
 */
#include "platform/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/gtk/gtk_runtime.h"

namespace velmira::platform {
namespace {

// The width the caption takes in a title bar (bold, as title bars draw it), with room for
// the bar's own buttons and edges; at most most of the screen the dialog is on.
int captionWidth(GtkWidget* dialog, const std::string& caption) {
    // Pixels added for the title bar's own buttons and edges.
    constexpr int kTitleBarRoom = 160;
    PangoLayout* layout = gtk_widget_create_pango_layout(dialog, caption.c_str());
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, bold);
    pango_attr_list_unref(bold);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(dialog);
    // Without a primary monitor the work area stays zero wide, so the width goes uncapped.
    if (GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr)
        gdk_monitor_get_workarea(monitor, &area);
    const int room = width + kTitleBarRoom;
    // For a 300-pixel caption, room is 460; on a 1920-wide work area the cap is 1728, so 460,
    // while a 400-wide area caps it at 360.
    return area.width > 0 ? std::min(room, area.width * 9 / 10) : room;
}

} // namespace

bool askYesNoWithGtk(GtkRuntime& gtk, SDL_Window* owner, const std::string& caption,
                     const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), kNoAnswer, GTK_RESPONSE_NO, kYesAnswer,
                           GTK_RESPONSE_YES, nullptr);
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_widget_set_size_request(dialog, captionWidth(dialog, caption), -1);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_widget_realize(dialog);
    gtk.setOwner(dialog, owner);
    const gint response = gtk.runModal(owner, [dialog] {
        // The dialog is destroyed inside the modal run, once gtk_dialog_run has returned its
        // response.
        const gint r = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return r;
    });
    // Any response but yes, such as No or closing the window, counts as no.
    return response == GTK_RESPONSE_YES;
}

} // namespace velmira::platform
