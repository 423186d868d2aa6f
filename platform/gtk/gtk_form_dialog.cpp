#include "platform/gtk/gtk_form_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtk/gtk.h>

#include "platform/gtk/gtk_runtime.h"
#include "platform/gtk/gtk_toolkit.h"

namespace velmira::platform {

struct GtkFormSession;
using Session = GtkFormSession;

namespace {

// The dialog's size: the notebook's area at least, and the button row below it.
constexpr int kNotebookWidth = 617, kNotebookHeight = 417;
constexpr int kBorder = 6;
// What a page offers its groups inside the notebook (the tabs and the margins taken). A
// page may grow a little wider than the notebook's own width: GTK's controls are larger
// than the system's the dialog was drawn for, and two columns of groups beat a page that
// scrolls.
constexpr int kPageWidth = kNotebookWidth - 2 * kBorder - 8 + 60;
constexpr int kPageHeight = kNotebookHeight - 36 - 2 * kBorder;
constexpr int kGroupSpacing = 6;
constexpr size_t kMaxColumns = 3;
// Radio rows wider than this stack their options.
constexpr int kWideRadioRow = kPageWidth / 2 - 100;
// OK and cancel.
constexpr int kButtonWidth = 113, kButtonHeight = 25;
constexpr guint kTickMs = 1000;

// The dialog's text in the Gothic face; the font's size is the desktop's own.
constexpr char kCss[] = R"(
.velmira-form, .velmira-form * { font-family: "IPAPGothic", "IPAGothic", sans-serif; font-size: 9pt; }
.velmira-form frame > label { font-weight: bold; }
.velmira-form scale { min-width: 80px; padding-top: 8px; padding-bottom: 8px; }
.velmira-form button { min-height: 0; padding-top: 2px; padding-bottom: 2px; }
.velmira-form checkbutton, .velmira-form radiobutton { padding-top: 1px; padding-bottom: 1px; }
)";
constexpr char kFormClass[] = "velmira-form";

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

} // namespace

// One dialog window and the widgets bound to the form it was built for. It outlives a
// run: a form of the same shape opens in it again, only refreshed.
struct GtkFormSession {
    explicit GtkFormSession(GtkHost& w) : owner(w) {}
    ~GtkFormSession() {
        if (window) gtk_widget_destroy(window);
    }
    GtkFormSession(const GtkFormSession&) = delete;
    GtkFormSession& operator=(const GtkFormSession&) = delete;
    Form* form = nullptr;
    FormHandler* handler = nullptr;
    GtkHost& owner;
    // The form it was built for, its values and enabled flags left out.
    Form shape;
    GMainLoop* loop = nullptr;
    std::optional<FormResult> result;
    bool gameWindowClosed = false;
    bool gameWindowExposed = false;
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

namespace {

FormControl* controlOf(const Bound& b) {
    // Between runs the window is hidden and bound to no form.
    if (!b.session->form) return nullptr;
    Form& form = *b.session->form;
    if (b.page >= form.pages.size()) return nullptr;
    FormPage& page = form.pages[b.page];
    if (b.group >= page.groups.size()) return nullptr;
    FormGroup& group = page.groups[b.group];
    if (b.control >= group.controls.size()) return nullptr;
    return &group.controls[b.control];
}

FormGroup* groupOf(Session& s, size_t page, size_t group) {
    if (!s.form) return nullptr;
    if (page >= s.form->pages.size() || group >= s.form->pages[page].groups.size()) return nullptr;
    return &s.form->pages[page].groups[group];
}

void finish(Session& s, FormResult result) {
    if (s.result || !s.loop) return;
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
    gtk_window_set_title(GTK_WINDOW(s.window), s.form->title.c_str());
    setCaption(s.ok, s.form->okText);
    setCaption(s.cancel, s.form->cancelText);
    for (size_t i = 0; i < s.tabs.size() && i < s.form->pages.size(); ++i)
        setText(s.tabs[i], s.form->pages[i].title);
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
    s.handler->changed(*s.form, name, value);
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
    s.handler->pressed(*s.form, name);
    refresh(s);
}

gboolean onTick(gpointer data) {
    auto& s = *static_cast<Session*>(data);
    if (s.result) return G_SOURCE_CONTINUE;
    // Most ticks change nothing; showing every widget again would redraw the whole
    // dialog each second.
    const Form before = *s.form;
    s.handler->tick(*s.form);
    if (!(*s.form == before)) refresh(s);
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

int SDLCALL takeExposes(void* data, SDL_Event* event) {
    auto& s = *static_cast<Session*>(data);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != s.gameWindowId ||
        event->window.event != SDL_WINDOWEVENT_EXPOSED)
        return 1;
    s.gameWindowExposed = true;
    return 0;
}

// The game window is drawn again where the dialog uncovered it (its last frame, no new
// one). A quit request, or the window manager closing the game window, ends the form;
// both are left in (or put back into) SDL's queue for the engine.
// After each reading of the game window's events.
void watchGameWindow(void* data) {
    auto& s = *static_cast<Session*>(data);
    if (s.result) return;
    SDL_FilterEvents(takeExposes, &s);
    if (s.gameWindowExposed) {
        s.gameWindowExposed = false;
        s.owner.repaintGame();
    }
    if (SDL_HasEvent(SDL_QUIT)) {
        finish(s, FormResult::Quit);
        return;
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
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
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
        // Options too long for a row beside a label and another column of groups go
        // one under another.
        gtk_widget_show_all(box);
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(box, &minimum, &natural);
        if (natural > kWideRadioRow) {
            gtk_orientable_set_orientation(GTK_ORIENTABLE(box), GTK_ORIENTATION_VERTICAL);
            gtk_box_set_spacing(GTK_BOX(box), 0);
            if (b.label) gtk_widget_set_valign(b.label, GTK_ALIGN_START);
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

// Places one row of a group. A row that begins with its label: the label in the labels'
// column, the controls side by side in the next. A row that begins with a control
// without a label (a check box before its scale): all of it across both columns, its
// first control as wide as the first of the group's other such rows, so that what follows
// lines up. A scale widens with the row, the rest keep their size.
void attachRow(GtkWidget* grid, int row, const std::vector<GtkWidget*>& cells, bool labelled,
               GtkSizeGroup* leaders) {
    if (cells.size() == 1) {
        gtk_widget_set_valign(cells[0], GTK_ALIGN_CENTER);
        gtk_grid_attach(GTK_GRID(grid), cells[0], 0, row, 2, 1);
        return;
    }
    gtk_widget_set_valign(cells[0], GTK_ALIGN_CENTER);
    if (labelled && cells.size() == 2) {
        gtk_widget_set_valign(cells[1], GTK_ALIGN_CENTER);
        gtk_grid_attach(GTK_GRID(grid), cells[0], 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), cells[1], 1, row, 1, 1);
        // The room that rows across both columns need goes to the controls' column.
        gtk_widget_set_hexpand(cells[1], TRUE);
        return;
    }
    if (!labelled) gtk_size_group_add_widget(leaders, cells[0]);
    // The controls of a row share its height, so that Tab visits them from left to
    // right (GTK orders the focus by the controls' top edges first).
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kBorder);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    if (!labelled) gtk_widget_set_valign(cells[0], GTK_ALIGN_FILL);
    for (size_t i = labelled ? 1 : 0; i < cells.size(); ++i) {
        const bool grows = gtk_widget_get_hexpand(cells[i]);
        gtk_box_pack_start(GTK_BOX(box), cells[i], grows, grows, 0);
    }
    if (labelled) {
        gtk_grid_attach(GTK_GRID(grid), cells[0], 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), box, 1, row, 1, 1);
        gtk_widget_set_hexpand(box, TRUE);
    } else {
        gtk_grid_attach(GTK_GRID(grid), box, 0, row, 2, 1);
    }
}

// A group: a frame round a grid of two columns, the rows' labels at the left (so that
// they line up) and the controls at the right, those of one row (sameRow) side by side.
GtkWidget* makeGroup(Session& s, size_t pageIndex, size_t groupIndex, const FormGroup& group) {
    GtkWidget* frame = gtk_frame_new(group.title.empty() ? nullptr : group.title.c_str());
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    g_object_set(grid, "margin", kBorder, nullptr);
    gtk_container_add(GTK_CONTAINER(frame), grid);
    s.groups.push_back(BoundGroup{pageIndex, groupIndex, frame});

    GtkSizeGroup* leaders = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
    int row = 0;
    bool labelled = false;
    std::vector<GtkWidget*> cells;
    for (size_t i = 0; i < group.controls.size(); ++i) {
        const FormControl& c = group.controls[i];
        if (!c.sameRow && !cells.empty()) {
            attachRow(grid, row++, cells, labelled, leaders);
            cells.clear();
        }
        if (cells.empty()) labelled = !c.label.empty();
        auto bound = std::make_unique<Bound>();
        bound->session = &s;
        bound->page = pageIndex;
        bound->group = groupIndex;
        bound->control = i;
        bound->kind = c.kind;
        GtkWidget* widget = makeControl(*bound, c);
        refreshControl(*bound); // filled in before the page is measured
        if (bound->label) cells.push_back(bound->label);
        cells.push_back(widget);
        s.controls.push_back(std::move(bound));
    }
    if (!cells.empty()) attachRow(grid, row, cells, labelled, leaders);
    g_object_unref(leaders); // its widgets keep it
    return frame;
}

// A page's groups in the columns formColumns chooses; what still does not fit the page
// scrolls. The frames are measured where they are (in the window, where the dialog's
// style applies) and then taken from there.
GtkWidget* arrangeGroups(const std::vector<GtkWidget*>& frames) {
    std::vector<FormGroupSize> sizes;
    for (GtkWidget* frame : frames) {
        gtk_widget_show_all(frame);
        GtkRequisition minimum, natural;
        gtk_widget_get_preferred_size(frame, &minimum, &natural);
        sizes.push_back(FormGroupSize{minimum.width, natural.height});
        g_object_ref(frame);
        gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(frame)), frame);
    }
    const std::vector<size_t> starts =
        formColumns(sizes, kPageWidth, kPageHeight, kGroupSpacing, kMaxColumns);
    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kGroupSpacing);
    g_object_set(columns, "margin", kBorder, nullptr);
    GtkWidget* column = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!column || std::find(starts.begin(), starts.end(), i) != starts.end()) {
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
    // Tab to a control out of sight scrolls it into view.
    gtk_container_set_focus_vadjustment(
        GTK_CONTAINER(columns), gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller)));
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
    for (size_t p = 0; p < s.form->pages.size(); ++p) {
        const FormPage& page = s.form->pages[p];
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
    s.ok = gtk_button_new_with_label(s.form->okText.c_str());
    s.cancel = gtk_button_new_with_label(s.form->cancelText.c_str());
    gtk_container_add(GTK_CONTAINER(buttons), s.ok);
    gtk_container_add(GTK_CONTAINER(buttons), s.cancel);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    gtk_widget_set_size_request(s.ok, kButtonWidth, kButtonHeight);
    gtk_widget_set_size_request(s.cancel, kButtonWidth, kButtonHeight);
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

std::vector<size_t> formColumns(std::span<const FormGroupSize> groups, int width, int height,
                                int spacing, size_t maxColumns) {
    const size_t n = groups.size();
    std::vector<size_t> best{0};
    if (n == 0) return best;
    int bestHeight = -1;
    // Every way of cutting the groups into `count` runs, the cuts in `starts`.
    std::vector<size_t> starts;
    auto measure = [&](auto& self, size_t from, size_t count, int usedWidth, int tallest,
                       std::vector<size_t>& chosen, int& chosenHeight) -> void {
        if (count == 0) {
            if (from == n && (chosenHeight < 0 || tallest < chosenHeight)) {
                chosenHeight = tallest;
                chosen = starts;
            }
            return;
        }
        // The next column holds groups from..to-1; the last takes all that are left.
        int columnWidth = 0, columnHeight = -spacing;
        for (size_t to = from + 1; to + count - 1 <= n; ++to) {
            columnWidth = std::max(columnWidth, groups[to - 1].width);
            columnHeight += groups[to - 1].height + spacing;
            const int total = usedWidth + (from > 0 ? spacing : 0) + columnWidth;
            if (total > width) break;
            if (count == 1 && to != n) continue;
            starts.push_back(from);
            self(self, to, count - 1, total, std::max(tallest, columnHeight), chosen, chosenHeight);
            starts.pop_back();
        }
    };
    for (size_t count = 1; count <= std::min(n, std::max<size_t>(maxColumns, 1)); ++count) {
        std::vector<size_t> chosen;
        int chosenHeight = -1;
        measure(measure, 0, count, 0, 0, chosen, chosenHeight);
        if (chosenHeight < 0) continue; // too wide
        if (chosenHeight <= height) return chosen;
        if (bestHeight < 0 || chosenHeight < bestHeight) {
            bestHeight = chosenHeight;
            best = chosen;
        }
    }
    return best;
}

namespace {

// What decides the widgets: the form without its values and enabled flags, which a
// refresh shows.
Form shapeOf(const Form& form) {
    Form shape = form;
    for (FormPage& page : shape.pages)
        for (FormGroup& group : page.groups) {
            group.enabled = true;
            for (FormControl& c : group.controls) {
                c.value = 0;
                c.enabled = true;
                // A button's caption changes as it is used (a sound test's play and stop).
                if (c.kind == FormControlKind::Button) c.text.clear();
            }
        }
    return shape;
}

} // namespace

GtkFormDialog::GtkFormDialog(GtkRuntime& gtk, GtkHost& owner) : gtk_(gtk), owner_(owner) {}

GtkFormDialog::~GtkFormDialog() = default;

void GtkFormDialog::close() {
    kept_.reset();
}

void GtkFormDialog::prepare(const Form& form) {
    if (!gtk_.ready()) return;
    Form shape = shapeOf(form);
    if (kept_ && kept_->shape == shape) return;
    kept_ = std::make_unique<GtkFormSession>(owner_);
    kept_->shape = std::move(shape);
    // The widgets are made from the form's shape; no handler hears them being made.
    kept_->form = &kept_->shape;
    build(*kept_);
    kept_->form = nullptr;
    kept_->refreshing = false;
    // The window made on the display and its size asked: the theme, the style and the
    // fonts are loaded and every text laid out now rather than at the first opening.
    gtk_widget_realize(kept_->window);
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(kept_->window)));
    GtkRequisition size;
    gtk_widget_get_preferred_size(kept_->window, nullptr, &size);
}

FormResult GtkFormDialog::run(Form& form, FormHandler& handler) {
    if (!gtk_.ready()) return FormResult::Cancel;
    // Building every widget is most of the cost of opening: a form shaped as the last one
    // opens in its window again.
    Form shape = shapeOf(form);
    if (!kept_ || !(kept_->shape == shape)) {
        kept_ = std::make_unique<GtkFormSession>(owner_);
        kept_->shape = std::move(shape);
        kept_->form = &form;
        kept_->handler = &handler;
        build(*kept_);
    }
    Session& s = *kept_;
    s.form = &form;
    s.handler = &handler;
    s.result.reset();
    s.gameWindowClosed = false;
    s.gameWindowExposed = false;
    s.gameWindowId = owner_.gameWindow() ? SDL_GetWindowID(owner_.gameWindow()) : 0;
    refresh(s);
    s.refreshing = true;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(s.notebook), 0);
    s.refreshing = false;
    gtk_widget_realize(s.window);
    gtk_.setOwner(s.window, owner_.gameWindow());
    gtk_widget_show_all(s.window);
    focusFirst(s);

    s.loop = g_main_loop_new(nullptr, FALSE);
    const FormResult result = gtk_.runModal(owner_.gameWindow(), [&] {
        const guint tick = g_timeout_add(kTickMs, onTick, &s);
        gtk_.setAfterPump(watchGameWindow, &s);
        g_main_loop_run(s.loop);
        gtk_.setAfterPump(nullptr, nullptr);
        g_source_remove(tick);
        gtk_widget_hide(s.window);
        return s.result.value_or(FormResult::Cancel);
    });
    g_main_loop_unref(s.loop);
    s.loop = nullptr;
    const bool gameWindowClosed = s.gameWindowClosed;
    // The form and its handler are the caller's: nothing may reach them after the run.
    s.form = nullptr;
    s.handler = nullptr;
    if (result == FormResult::Quit) kept_.reset();
    if (gameWindowClosed) {
        // The modal's end dropped the close request with the game window's other input;
        // it was not meant for the form.
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = owner_.gameWindow() ? SDL_GetWindowID(owner_.gameWindow()) : 0;
        SDL_PushEvent(&close);
    }
    return result;
}

} // namespace velmira::platform
