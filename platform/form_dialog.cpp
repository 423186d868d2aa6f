/*
 * Looks up form controls by name across every page and group, and checks whether a value fits a
 * control's kind; the non-const lookup reuses the const one.
 */
#include "platform/form_dialog.h"

#include <algorithm>
#include <utility>

namespace velmira::platform {

FormControl* findControl(Form& form, std::string_view name, FormGroup** group) {
    const FormGroup* found = nullptr;
    // The const casts only strip the const that as_const added, because the caller's form is
    // itself mutable.
    const FormControl* control = findControl(std::as_const(form), name, &found);
    if (group) *group = const_cast<FormGroup*>(found);
    return const_cast<FormControl*>(control);
}

const FormControl* findControl(const Form& form, std::string_view name, const FormGroup** group) {
    // Unnamed plain labels have empty names, so an empty name never matches one of them.
    if (name.empty()) return nullptr;
    for (const FormPage& page : form.pages)
        for (const FormGroup& g : page.groups)
            for (const FormControl& c : g.controls)
                if (c.name == name) {
                    // The search runs page, then group, then control order, and the first match is
                    // returned.
                    if (group) *group = &g;
                    return &c;
                }
    return nullptr;
}

bool takesValue(const FormControl& control, int32_t value) {
    switch (control.kind) {
    case FormControlKind::Slider:
        return value >= control.minimum && value <= control.maximum;
    case FormControlKind::Check:
        return value == 0 || value == 1;
    case FormControlKind::Radio:
    case FormControlKind::Choice:
        return std::any_of(control.options.begin(), control.options.end(),
                           [value](const FormOption& o) { return o.value == value; });
    // Buttons and labels hold no value, so every value is refused.
    case FormControlKind::Button:
    case FormControlKind::Label:
        break;
    }
    return false;
}

} // namespace velmira::platform
