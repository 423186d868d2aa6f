// A modal form over the main window: pages of groups of controls, with OK and cancel. The
// engine builds the form (the settings dialog) and handles what the player does with it;
// the view only shows the controls, writes the player's changes into them and reports
// each change. It knows nothing of what the controls mean.
//
// An optional capability: where the platform cannot show a form it hands out none, and
// the settings cannot be edited in the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmira::platform {

enum class FormControlKind : uint8_t {
    Slider, // value in minimum..maximum, ends labelled minimumText / maximumText
    Check,  // value 0 or 1, text beside the box
    Radio,  // value: the value of the chosen option
    Choice, // a drop-down list; value: the value of the chosen option
    Button, // text is the caption; pressing it calls FormHandler::pressed
    Label,  // label at the left, text at the right (text alone when label is empty)
};

struct FormOption {
    int32_t value = 0;
    std::string text; // UTF-8
    bool operator==(const FormOption&) const = default;
};

struct FormControl {
    FormControlKind kind = FormControlKind::Label;
    // How the engine knows the control: a preference's own name ("bgmVolume"), an element
    // of one ("buttonActions[4]"), or a button's name ("copy"). Unique within a form;
    // empty for a plain label.
    std::string name;
    std::string label; // UTF-8: the row's label at the left; may be empty
    std::string text;  // UTF-8: a check box's or button's caption, a label's value
    int32_t minimum = 0, maximum = 0;
    std::string minimumText, maximumText;
    std::vector<FormOption> options;
    int32_t value = 0;
    bool enabled = true;
    // Placed to the right of the previous control of its group, on the same row.
    bool sameRow = false;
    bool operator==(const FormControl&) const = default;
};

struct FormGroup {
    std::string title; // UTF-8
    std::vector<FormControl> controls;
    bool enabled = true; // false disables every control of the group
    bool operator==(const FormGroup&) const = default;
};

struct FormPage {
    std::string title; // UTF-8: the tab's caption
    std::vector<FormGroup> groups;
    bool operator==(const FormPage&) const = default;
};

struct Form {
    std::string title;              // UTF-8: the window's title
    std::string okText, cancelText; // the two buttons' captions
    std::vector<FormPage> pages;
    bool operator==(const Form&) const = default;
};

// The control named `name` anywhere in the form (none for an empty name); the group that
// holds it goes into `group` when one is asked for.
FormControl* findControl(Form& form, std::string_view name, FormGroup** group = nullptr);
const FormControl* findControl(const Form& form, std::string_view name,
                               const FormGroup** group = nullptr);

// Whether the control may hold `value`: a slider's within its range, a box's 0 or 1, a
// radio's or list's one of its options. Buttons and labels hold none.
bool takesValue(const FormControl& control, int32_t value);

// The engine's side of an open form. Each call may change any control of the form
// (values, captions, enabled flags); the view shows the form as it is after the call.
class FormHandler {
  public:
    virtual ~FormHandler() = default;
    // The player set the control `name` to `value` (already stored in the form).
    virtual void changed(Form& form, std::string_view name, int32_t value) = 0;
    // The player pressed the button `name`.
    virtual void pressed(Form& form, std::string_view name) = 0;
    // Once a second while the form is open.
    virtual void tick(Form& form) = 0;
};

enum class FormResult : uint8_t {
    Ok,     // the OK button
    Cancel, // the cancel button, Esc, the numeric pad's "+", or the window closed
    Quit,   // the program was asked to quit meanwhile: the form counts as cancelled
};

class FormDialog {
  public:
    virtual ~FormDialog() = default;
    // Shows the form modally over the main window (the window stays painted and its input
    // is dropped) until it is closed, and returns how. The player's changes are in `form`.
    virtual FormResult run(Form& form, FormHandler& handler) = 0;
    // Makes what showing a form of this shape needs, without showing it, so that a run of
    // such a form opens at once (a view that keeps nothing between runs does nothing).
    virtual void prepare(const Form& form) { (void)form; }
};

} // namespace velmira::platform
