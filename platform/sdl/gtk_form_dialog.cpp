#include "platform/sdl/gtk_form_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtk/gtk.h>

#include "platform/sdl/gtk_runtime.h"
#include "platform/sdl/sdl_window.h"

namespace velmira::platform {
namespace {

// The dialog's size: the notebook's area and the button row below it.
constexpr int kNotebookWidth = 617, kNotebookHeight = 417;
constexpr int kBorder = 6;
// What a page offers its groups inside the notebook (the tabs and the margins taken).
constexpr int kPageWidth = kNotebookWidth - 2 * kBorder - 8;
constexpr int kPageHeight = kNotebookHeight - 36 - 2 * kBorder;
constexpr int kGroupSpacing = 6;
// Scales whose ranges have no more steps than this get a mark at every step.
constexpr int kMarkedSteps = 10;
constexpr guint kTickMs = 1000;
constexpr guint kWatchMs = 50;

// The dialog's text in the Gothic face; the font's size is the desktop's own.
constexpr char kCss[] = R"(
.velmira-form, .velmira-form * { font-family: "IPAPGothic", "IPAGothic", sans-serif; }
.velmira-form frame > label { font-weight: bold; }
.velmira-form scale { min-width: 120px; }
)";
constexpr char kFormClass[] = "velmira-form";

struct Session;

// The widgets of one control and where the control sits in the form. Controls are found
// by position each time: the handler may change anything of a control but the form's
// shape.
struct Bound {
    Session* session = nullptr;
    size_t page = 0, group = 0, control = 0;
    FormControlKind kind = FormControlKind::Label;
    GtkWidget* label = nullptr;  // the row's label at the left, when the control has one
    GtkWidget* widget = nullptr; // the control itself (a radio row's box)
    GtkWidget* minimumLabel = nullptr;
    GtkWidget* maximumLabel = nullptr;
    std::vector<GtkWidget*> radios;        // one per option, then a hidden one for "none chosen"
    std::vector<std::string> shownOptions; // a drop-down list's texts as last filled in
};

struct BoundGroup {
    size_t page = 0, group = 0;
    GtkWidget* frame = nullptr;
};

struct Session {
    Session(Form& f, FormHandler& h) : form(f), handler(h) {}
    Form& form;
    FormHandler& handler;
    GMainLoop* loop = nullptr;
    std::optional<FormResult> result;
    bool gameWindowClosed = false;
    Uint32 gameWindowId = 0;
    bool refreshing = false;
    GtkWidget* window = nullptr;
    GtkWidget* notebook = nullptr;
    GtkWidget* ok = nullptr;
    GtkWidget* cancel = nullptr;
    std::vector<GtkWidget*> tabs;
    std::vector<BoundGroup> groups;
    std::vector<std::unique_ptr<Bound>> controls;
};

FormControl* controlOf(const Bound& b) {
    Form& form = b.session->form;
    if (b.page >= form.pages.size()) return nullptr;
    FormPage& page = form.pages[b.page];
    if (b.group >= page.groups.size()) return nullptr;
    FormGroup& group = page.groups[b.group];
    if (b.control >= group.controls.size()) return nullptr;
    return &group.controls[b.control];
}

FormGroup* groupOf(Session& s, size_t page, size_t group) {
    if (page >= s.form.pages.size() || group >= s.form.pages[page].groups.size()) return nullptr;
    return &s.form.pages[page].groups[group];
}

void finish(Session& s, FormResult result) {
    if (s.result) return;
    s.result = result;
    g_main_loop_quit(s.loop);
}

void setText(GtkWidget* label, const std::string& text) {
    if (label && text != gtk_label_get_text(GTK_LABEL(label)))
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

void setCaption(GtkWidget* button, const std::string& text) {
    const gchar* now = gtk_button_get_label(GTK_BUTTON(button));
    if (!now || text != now) gtk_button_set_label(GTK_BUTTON(button), text.c_str());
}

// The index of the option holding value, or -1.
int optionIndex(const FormControl& c) {
    for (size_t i = 0; i < c.options.size(); ++i)
        if (c.options[i].value == c.value) return static_cast<int>(i);
    return -1;
}

void refreshControl(Bound& b) {
    const FormControl* found = controlOf(b);
    if (!found || found->kind != b.kind) return;
    const FormControl& c = *found;
    if (b.label) {
        setText(b.label, c.label);
        gtk_widget_set_sensitive(b.label, c.enabled);
    }
    gtk_widget_set_sensitive(b.widget, c.enabled);
    switch (c.kind) {
    case FormControlKind::Slider: {
        GtkRange* range = GTK_RANGE(b.widget);
        GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
        const int32_t low = std::min(c.minimum, c.maximum), high = std::max(c.minimum, c.maximum);
        if (gtk_adjustment_get_lower(adjustment) != low ||
            gtk_adjustment_get_upper(adjustment) != high)
            gtk_range_set_range(range, low, high);
        if (gtk_range_get_value(range) != c.value) gtk_range_set_value(range, c.value);
        setText(b.minimumLabel, c.minimumText);
        setText(b.maximumLabel, c.maximumText);
        gtk_widget_set_sensitive(b.minimumLabel, c.enabled);
        gtk_widget_set_sensitive(b.maximumLabel, c.enabled);
        break;
    }
    case FormControlKind::Check:
        setCaption(b.widget, c.text);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b.widget), c.value != 0);
        break;
    case FormControlKind::Radio: {
        const size_t shown = b.radios.size() - 1;
        for (size_t i = 0; i < shown && i < c.options.size(); ++i)
            setCaption(b.radios[i], c.options[i].text);
        const int chosen = optionIndex(c);
        GtkWidget* active =
            chosen >= 0 && static_cast<size_t>(chosen) < shown ? b.radios[chosen] : b.radios.back();
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active), TRUE);
        break;
    }
    case FormControlKind::Choice: {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(b.widget);
        std::vector<std::string> texts;
        for (const FormOption& option : c.options)
            texts.push_back(option.text);
        if (texts != b.shownOptions) {
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& text : texts)
                gtk_combo_box_text_append_text(combo, text.c_str());
            b.shownOptions = std::move(texts);
        }
        const int chosen = optionIndex(c);
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != chosen)
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), chosen);
        break;
    }
    case FormControlKind::Button:
        setCaption(b.widget, c.text);
        break;
    case FormControlKind::Label:
        setText(b.widget, c.text);
        break;
    }
}

// Shows the whole form again as it is now. What the widgets report meanwhile is their
// own echo, not the player's doing: it is not passed on.
void refresh(Session& s) {
    s.refreshing = true;
    gtk_window_set_title(GTK_WINDOW(s.window), s.form.title.c_str());
    setCaption(s.ok, s.form.okText);
    setCaption(s.cancel, s.form.cancelText);
    for (size_t i = 0; i < s.tabs.size() && i < s.form.pages.size(); ++i)
        setText(s.tabs[i], s.form.pages[i].title);
    for (const BoundGroup& g : s.groups) {
        const FormGroup* group = groupOf(s, g.page, g.group);
        if (!group) continue;
        gtk_frame_set_label(GTK_FRAME(g.frame),
                            group->title.empty() ? nullptr : group->title.c_str());
        gtk_widget_set_sensitive(g.frame, group->enabled);
    }
    for (const auto& b : s.controls)
        refreshControl(*b);
    s.refreshing = false;
}

// The player set a control: the value goes into the form, the handler hears of it, and
// the form is shown as the handler left it.
void report(Bound& b, int32_t value) {
    Session& s = *b.session;
    if (s.refreshing || s.result) return;
    FormControl* c = controlOf(b);
    if (!c) return;
    if (c->value == value) return; // a scale dragged within the same step
    c->value = value;
    const std::string name = c->name; // the handler may change the form
    s.handler.changed(s.form, name, value);
    refresh(s);
}

void onScaleChanged(GtkRange* range, gpointer data) {
    report(*static_cast<Bound*>(data),
           static_cast<int32_t>(std::lround(gtk_range_get_value(range))));
}

void onCheckToggled(GtkToggleButton* button, gpointer data) {
    report(*static_cast<Bound*>(data), gtk_toggle_button_get_active(button) ? 1 : 0);
}

void onRadioToggled(GtkToggleButton* button, gpointer data) {
    if (!gtk_toggle_button_get_active(button)) return; // the one left reports nothing
    auto& b = *static_cast<Bound*>(data);
    const FormControl* c = controlOf(b);
    const auto index =
        static_cast<size_t>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "velmira-option")));
    if (c && index < c->options.size()) report(b, c->options[index].value);
}

void onChoiceChanged(GtkComboBox* combo, gpointer data) {
    auto& b = *static_cast<Bound*>(data);
    const FormControl* c = controlOf(b);
    const int index = gtk_combo_box_get_active(combo);
    if (c && index >= 0 && static_cast<size_t>(index) < c->options.size())
        report(b, c->options[index].value);
}

void onButtonClicked(GtkButton*, gpointer data) {
    auto& b = *static_cast<Bound*>(data);
    Session& s = *b.session;
    if (s.refreshing || s.result) return;
    const FormControl* c = controlOf(b);
    if (!c) return;
    const std::string name = c->name;
    s.handler.pressed(s.form, name);
    refresh(s);
}

gboolean onTick(gpointer data) {
    auto& s = *static_cast<Session*>(data);
    if (s.result) return G_SOURCE_CONTINUE;
    s.handler.tick(s.form);
    refresh(s);
    return G_SOURCE_CONTINUE;
}

void onOk(GtkButton*, gpointer data) {
    finish(*static_cast<Session*>(data), FormResult::Ok);
}

void onCancel(GtkButton*, gpointer data) {
    finish(*static_cast<Session*>(data), FormResult::Cancel);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    finish(*static_cast<Session*>(data), FormResult::Cancel);
    return TRUE; // the window goes when the loop has ended
}

// Esc and the numeric pad's "+" cancel wherever the focus is: the window sees the key
// before the focused control would.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval == GDK_KEY_Escape || event->keyval == GDK_KEY_KP_Add) {
        finish(*static_cast<Session*>(data), FormResult::Cancel);
        return TRUE;
    }
    return FALSE;
}

// A quit request, or the window manager closing the game window, ends the form. Both are
// left in (or put back into) SDL's queue for the engine.
gboolean watchGameWindow(gpointer data) {
    auto& s = *static_cast<Session*>(data);
    if (s.result) return G_SOURCE_CONTINUE;
    if (SDL_HasEvent(SDL_QUIT)) {
        finish(s, FormResult::Quit);
        return G_SOURCE_CONTINUE;
    }
    SDL_Event events[64];
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i) {
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE &&
            events[i].window.windowID == s.gameWindowId) {
            s.gameWindowClosed = true;
            finish(s, FormResult::Quit);
            break;
        }
    }
    return G_SOURCE_CONTINUE;
}

GtkWidget* leftLabel(const std::string& text) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    return label;
}

// Makes the widgets of one control; the row's label, if any, in b.label.
GtkWidget* makeControl(Bound& b, const FormControl& c) {
    if (!c.label.empty()) b.label = leftLabel(c.label);
    switch (c.kind) {
    case FormControlKind::Slider: {
        const int32_t low = std::min(c.minimum, c.maximum), high = std::max(c.minimum, c.maximum);
        // A range of one value still needs an adjustment GTK accepts.
        GtkWidget* scale =
            gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, low, std::max(high, low + 1), 1);
        gtk_range_set_range(GTK_RANGE(scale), low, high);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        gtk_range_set_round_digits(GTK_RANGE(scale), 0);
        gtk_range_set_increments(GTK_RANGE(scale), 1, std::max(1, (high - low) / 10));
        if (high - low <= kMarkedSteps)
            for (int32_t v = low; v <= high; ++v)
                gtk_scale_add_mark(GTK_SCALE(scale), v, GTK_POS_BOTTOM, nullptr);
        gtk_widget_set_hexpand(scale, TRUE);
        b.widget = scale;
        b.minimumLabel = gtk_label_new(c.minimumText.c_str());
        b.maximumLabel = gtk_label_new(c.maximumText.c_str());
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_box_pack_start(GTK_BOX(box), b.minimumLabel, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), scale, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), b.maximumLabel, FALSE, FALSE, 0);
        gtk_widget_set_hexpand(box, TRUE);
        g_signal_connect(scale, "value-changed", G_CALLBACK(onScaleChanged), &b);
        return box;
    }
    case FormControlKind::Check:
        b.widget = gtk_check_button_new_with_label(c.text.c_str());
        g_signal_connect(b.widget, "toggled", G_CALLBACK(onCheckToggled), &b);
        return b.widget;
    case FormControlKind::Radio: {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        GtkWidget* previous = nullptr;
        for (size_t i = 0; i <= c.options.size(); ++i) {
            GtkWidget* radio =
                gtk_radio_button_new_from_widget(previous ? GTK_RADIO_BUTTON(previous) : nullptr);
            if (i < c.options.size()) {
                gtk_button_set_label(GTK_BUTTON(radio), c.options[i].text.c_str());
                gtk_box_pack_start(GTK_BOX(box), radio, FALSE, FALSE, 0);
            } else {
                // Chosen when the value is none of the options: it is never shown.
                gtk_widget_set_no_show_all(radio, TRUE);
                gtk_box_pack_start(GTK_BOX(box), radio, FALSE, FALSE, 0);
            }
            g_object_set_data(G_OBJECT(radio), "velmira-option",
                              GINT_TO_POINTER(static_cast<int>(i)));
            g_signal_connect(radio, "toggled", G_CALLBACK(onRadioToggled), &b);
            b.radios.push_back(radio);
            previous = radio;
        }
        b.widget = box;
        return box;
    }
    case FormControlKind::Choice:
        b.widget = gtk_combo_box_text_new();
        g_signal_connect(b.widget, "changed", G_CALLBACK(onChoiceChanged), &b);
        return b.widget;
    case FormControlKind::Button:
        b.widget = gtk_button_new_with_label(c.text.c_str());
        gtk_widget_set_halign(b.widget, GTK_ALIGN_START);
        g_signal_connect(b.widget, "clicked", G_CALLBACK(onButtonClicked), &b);
        return b.widget;
    case FormControlKind::Label: {
        GtkWidget* text = gtk_label_new(c.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(text), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_selectable(GTK_LABEL(text), c.label.empty() ? FALSE : TRUE);
        gtk_widget_set_can_focus(text, FALSE);
        gtk_label_set_max_width_chars(GTK_LABEL(text), c.label.empty() ? 80 : 40);
        b.widget = text;
        return text;
    }
    }
    return nullptr;
}

// A group: a frame round a grid, a row per control and the controls placed beside it
// (sameRow) in the columns after it. A row's label takes a column of its own, so the
// labels line up at the left.
GtkWidget* makeGroup(Session& s, size_t pageIndex, size_t groupIndex, const FormGroup& group) {
    GtkWidget* frame = gtk_frame_new(group.title.empty() ? nullptr : group.title.c_str());
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    g_object_set(grid, "margin", kBorder, nullptr);
    gtk_container_add(GTK_CONTAINER(frame), grid);
    s.groups.push_back(BoundGroup{pageIndex, groupIndex, frame});

    // The widest row, for the texts that stand alone.
    int columns = 1, row = -1, column = 0;
    for (const FormControl& c : group.controls) {
        if (!c.sameRow || row < 0) {
            ++row;
            column = 0;
        }
        column += c.label.empty() ? 1 : 2;
        columns = std::max(columns, column);
    }
    row = -1;
    for (size_t i = 0; i < group.controls.size(); ++i) {
        const FormControl& c = group.controls[i];
        auto bound = std::make_unique<Bound>();
        bound->session = &s;
        bound->page = pageIndex;
        bound->group = groupIndex;
        bound->control = i;
        bound->kind = c.kind;
        GtkWidget* widget = makeControl(*bound, c);
        refreshControl(*bound); // filled in before the page is measured
        if (!c.sameRow || row < 0) {
            ++row;
            column = 0;
        }
        if (bound->label) gtk_grid_attach(GTK_GRID(grid), bound->label, column++, row, 1, 1);
        // A control alone on its row without a label (a text, a button) takes the
        // whole width rather than widening the labels' column.
        const bool lastOfRow = i + 1 == group.controls.size() || !group.controls[i + 1].sameRow;
        const int width = column == 0 && lastOfRow ? columns : 1;
        gtk_grid_attach(GTK_GRID(grid), widget, column, row, width, 1);
        column += width;
        s.controls.push_back(std::move(bound));
    }
    return frame;
}

// A page's groups, from the top down; where they are taller than the page, in two
// columns (the first groups at the left) when two fit its width. Whatever still does not
// fit scrolls.
// The frames are measured where they are (in the window, where the dialog's style
// applies) and then taken from there.
GtkWidget* arrangeGroups(const std::vector<GtkWidget*>& frames) {
    std::vector<int> widths, heights;
    int total = 0;
    for (GtkWidget* frame : frames) {
        gtk_widget_show_all(frame);
        GtkRequisition minimum, natural;
        gtk_widget_get_preferred_size(frame, &minimum, &natural);
        widths.push_back(natural.width);
        heights.push_back(natural.height);
        total += natural.height + kGroupSpacing;
        g_object_ref(frame);
        gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(frame)), frame);
    }
    size_t split = frames.size();
    if (total > kPageHeight && frames.size() > 1) {
        int best = total;
        for (size_t k = 1; k < frames.size(); ++k) {
            int leftWidth = 0, rightWidth = 0, leftHeight = 0, rightHeight = 0;
            for (size_t i = 0; i < frames.size(); ++i) {
                (i < k ? leftWidth : rightWidth) =
                    std::max(i < k ? leftWidth : rightWidth, widths[i]);
                (i < k ? leftHeight : rightHeight) += heights[i] + kGroupSpacing;
            }
            const int height = std::max(leftHeight, rightHeight);
            if (leftWidth + rightWidth + kGroupSpacing <= kPageWidth && height < best) {
                best = height;
                split = k;
            }
        }
    }
    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kGroupSpacing);
    g_object_set(columns, "margin", kBorder, nullptr);
    GtkWidget* column = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 0 || i == split) {
            column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kGroupSpacing);
            gtk_box_pack_start(GTK_BOX(columns), column, TRUE, TRUE, 0);
        }
        gtk_box_pack_start(GTK_BOX(column), frames[i], FALSE, FALSE, 0);
        g_object_unref(frames[i]);
    }
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_container_add(GTK_CONTAINER(scroller), columns);
    return scroller;
}

void installStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void build(Session& s) {
    installStyle();
    s.refreshing = true; // what the widgets report while they are made is not the player's
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(s.window);
    gtk_style_context_add_class(gtk_widget_get_style_context(s.window), kFormClass);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_container_set_border_width(GTK_CONTAINER(window), kBorder);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kBorder);
    gtk_container_add(GTK_CONTAINER(window), box);
    s.notebook = gtk_notebook_new();
    gtk_widget_set_size_request(s.notebook, kNotebookWidth, kNotebookHeight);
    gtk_box_pack_start(GTK_BOX(box), s.notebook, TRUE, TRUE, 0);
    for (size_t p = 0; p < s.form.pages.size(); ++p) {
        const FormPage& page = s.form.pages[p];
        std::vector<GtkWidget*> frames;
        for (size_t g = 0; g < page.groups.size(); ++g)
            frames.push_back(makeGroup(s, p, g, page.groups[g]));
        // Measured inside the window, where the dialog's style applies.
        GtkWidget* holder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        for (GtkWidget* frame : frames)
            gtk_box_pack_start(GTK_BOX(holder), frame, FALSE, FALSE, 0);
        GtkWidget* tab = gtk_label_new(page.title.c_str());
        gtk_notebook_append_page(GTK_NOTEBOOK(s.notebook), holder, tab);
        s.tabs.push_back(tab);
        GtkWidget* content = arrangeGroups(frames);
        gtk_container_add(GTK_CONTAINER(holder), content);
        gtk_box_set_child_packing(GTK_BOX(holder), content, TRUE, TRUE, 0, GTK_PACK_START);
    }

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), kBorder);
    s.ok = gtk_button_new_with_label(s.form.okText.c_str());
    s.cancel = gtk_button_new_with_label(s.form.cancelText.c_str());
    gtk_container_add(GTK_CONTAINER(buttons), s.ok);
    gtk_container_add(GTK_CONTAINER(buttons), s.cancel);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    gtk_widget_set_can_default(s.ok, TRUE);
    gtk_window_set_default(window, s.ok);

    g_signal_connect(s.ok, "clicked", G_CALLBACK(onOk), &s);
    g_signal_connect(s.cancel, "clicked", G_CALLBACK(onCancel), &s);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(onDelete), &s);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(onKeyPress), &s);
}

// The focus starts on the first control of the first page that takes it, as in any
// dialog (a radio row: its chosen button).
void focusFirst(Session& s) {
    for (const auto& b : s.controls) {
        if (b->page != 0) break;
        const FormControl* c = controlOf(*b);
        const FormGroup* group = groupOf(s, b->page, b->group);
        if (!c || !c->enabled || !group || !group->enabled || c->kind == FormControlKind::Label)
            continue;
        GtkWidget* target = b->widget;
        if (c->kind == FormControlKind::Radio) {
            const int chosen = optionIndex(*c);
            target =
                b->radios[chosen >= 0 && static_cast<size_t>(chosen) + 1 < b->radios.size() ? chosen
                                                                                            : 0];
        }
        gtk_widget_grab_focus(target);
        return;
    }
}

} // namespace

FormResult GtkFormDialog::run(Form& form, FormHandler& handler) {
    if (!gtk_.ready()) return FormResult::Cancel;
    Session s(form, handler);
    s.gameWindowId = owner_.handle() ? SDL_GetWindowID(owner_.handle()) : 0;
    build(s);
    refresh(s);
    gtk_widget_realize(s.window);
    gtk_.setOwner(s.window, owner_.handle());
    gtk_widget_show_all(s.window);
    focusFirst(s);

    s.loop = g_main_loop_new(nullptr, FALSE);
    const FormResult result = gtk_.runModal([&] {
        const guint tick = g_timeout_add(kTickMs, onTick, &s);
        const guint watch = g_timeout_add(kWatchMs, watchGameWindow, &s);
        g_main_loop_run(s.loop);
        g_source_remove(watch);
        g_source_remove(tick);
        gtk_widget_destroy(s.window);
        return s.result.value_or(FormResult::Cancel);
    });
    g_main_loop_unref(s.loop);
    if (s.gameWindowClosed) {
        // The modal's end dropped the close request with the game window's other input;
        // it was not meant for the form.
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = s.gameWindowId;
        SDL_PushEvent(&close);
    }
    return result;
}

} // namespace velmira::platform
