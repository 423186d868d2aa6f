#include "platform/headless/scripted_form_dialog.h"

#include <algorithm>

#include "platform/headless/run_log.h"

namespace velmira::platform {
namespace {

struct Found {
    FormControl* control = nullptr;
    bool enabled = false; // the control and its group
};

Found find(Form& form, const std::string& name) {
    for (FormPage& page : form.pages)
        for (FormGroup& group : page.groups)
            for (FormControl& c : group.controls)
                if (!name.empty() && c.name == name) return {&c, group.enabled && c.enabled};
    return {};
}

std::string where(const ScriptedFormDialog::Step& step) {
    return " (timeline line " + std::to_string(step.line) + ")";
}

} // namespace

FormResult ScriptedFormDialog::run(Form& form, FormHandler& handler) {
    ++opened_;
    log_.write("dialog \"" + form.title + "\" opened");
    while (!steps_.empty()) {
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        switch (step.kind) {
        case Step::Kind::Set:
            set(form, handler, step);
            break;
        case Step::Kind::Press:
            press(form, handler, step);
            break;
        case Step::Kind::Ok:
            log_.write("dialog \"" + form.title + "\" closed: ok");
            return FormResult::Ok;
        case Step::Kind::Cancel:
            log_.write("dialog \"" + form.title + "\" closed: cancel");
            return FormResult::Cancel;
        }
    }
    log_.write("dialog \"" + form.title +
               "\" closed: cancel (the timeline queued no dialog ok or cancel)");
    return FormResult::Cancel;
}

bool ScriptedFormDialog::set(Form& form, FormHandler& handler, const Step& step) {
    const Found found = find(form, step.name);
    const std::string value = std::to_string(step.value);
    FormControl* c = found.control;
    std::string refusal;
    if (!c) {
        refusal = "the dialog has no control " + step.name;
    } else if (c->kind == FormControlKind::Button || c->kind == FormControlKind::Label) {
        refusal = step.name + " is not a control that takes a value";
    } else if (!found.enabled) {
        refusal = step.name + " is disabled";
    } else if (c->kind == FormControlKind::Slider &&
               (step.value < c->minimum || step.value > c->maximum)) {
        refusal = value + " is outside " + step.name + "'s range " + std::to_string(c->minimum) +
                  "-" + std::to_string(c->maximum);
    } else if (c->kind == FormControlKind::Check && step.value != 0 && step.value != 1) {
        refusal = step.name + " is a check box: 0 or 1";
    } else if ((c->kind == FormControlKind::Radio || c->kind == FormControlKind::Choice) &&
               std::none_of(c->options.begin(), c->options.end(),
                            [&](const FormOption& o) { return o.value == step.value; })) {
        std::string values;
        for (const FormOption& o : c->options)
            values += (values.empty() ? "" : ", ") + std::to_string(o.value);
        refusal = value + " is no option of " + step.name + " (" + values + ")";
    }
    if (!refusal.empty()) {
        log_.write("dialog set " + step.name + " " + value + " not made: " + refusal + where(step));
        return false;
    }
    c->value = step.value;
    std::string shown;
    for (const FormOption& o : c->options)
        if (o.value == step.value) shown = " (" + o.text + ")";
    log_.write("dialog set " + step.name + " " + value + shown);
    handler.changed(form, step.name, step.value);
    return true;
}

bool ScriptedFormDialog::press(Form& form, FormHandler& handler, const Step& step) {
    const Found found = find(form, step.name);
    std::string refusal;
    if (!found.control)
        refusal = "the dialog has no button " + step.name;
    else if (found.control->kind != FormControlKind::Button)
        refusal = step.name + " is not a button";
    else if (!found.enabled)
        refusal = step.name + " is disabled";
    if (!refusal.empty()) {
        log_.write("dialog press " + step.name + " not made: " + refusal + where(step));
        return false;
    }
    const std::string caption = found.control->text;
    log_.write("dialog press " + step.name + " (" + caption + ")");
    handler.pressed(form, step.name);
    // A button may change its caption (a sound test's play and stop).
    if (const FormControl* after = find(form, step.name).control; after && after->text != caption)
        log_.write("dialog button " + step.name + " now reads " + after->text);
    return true;
}

} // namespace velmira::platform
