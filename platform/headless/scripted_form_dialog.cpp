/*
 * Plays a form dialog from queued timeline steps. run pops the steps in order and applies sets and
 * presses until an ok or a cancel ends it. find looks up each named control and reports whether
 * both it and its group are enabled. Refused steps are logged with their timeline line and
 * skipped. Steps queued after the ok or cancel stay queued for the next dialog.
 */
#include "platform/headless/scripted_form_dialog.h"

#include "platform/headless/run_log.h"

namespace velmira::platform {
namespace {

// The control and whether the player could reach it (it and its group enabled).
struct Found {
    FormControl* control = nullptr;
    bool enabled = false;
};

Found find(Form& form, const std::string& name) {
    FormGroup* group = nullptr;
    FormControl* c = findControl(form, name, &group);
    // A control counts as enabled only when its group is enabled too; a disabled group blocks
    // every control in it.
    return c ? Found{c, group->enabled && c->enabled} : Found{};
}

// Why the control cannot hold the value (which takesValue refused).
std::string outOfReach(const FormControl& c, const std::string& name, const std::string& value) {
    switch (c.kind) {
    case FormControlKind::Slider:
        // For example, a slider speed with range 0-10 given 12 gives "12 is outside speed's range
        // 0-10".
        return value + " is outside " + name + "'s range " + std::to_string(c.minimum) + "-" +
               std::to_string(c.maximum);
    case FormControlKind::Check:
        return name + " is a check box: 0 or 1";
    case FormControlKind::Radio:
    case FormControlKind::Choice: {
        std::string values;
        for (const FormOption& o : c.options)
            values += (values.empty() ? "" : ", ") + std::to_string(o.value);
        return value + " is no option of " + name + " (" + values + ")";
    }
    case FormControlKind::Button:
    case FormControlKind::Label:
        break;
    }
    return name + " is not a control that takes a value";
}

std::string where(const ScriptedFormDialog::Step& step) {
    return " (timeline line " + std::to_string(step.line) + ")";
}

} // namespace

FormResult ScriptedFormDialog::run(Form& form, FormHandler& handler) {
    ++opened_;
    log_.write("dialog \"" + form.title + "\" opened");
    // Steps are consumed even when refused; running out of steps cancels the dialog.
    while (!steps_.empty()) {
        // The step is copied out before pop_front destroys the front element.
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
        refusal = outOfReach(*c, step.name, value);
    } else if (!found.enabled) {
        refusal = step.name + " is disabled";
    } else if (!takesValue(*c, step.value)) {
        refusal = outOfReach(*c, step.name, value);
    }
    if (!refusal.empty()) {
        log_.write("dialog set " + step.name + " " + value + " not made: " + refusal + where(step));
        return false;
    }
    // The value is stored before the handler is told, so changed() sees the new value in the form.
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
    // The caption is copied before pressed() runs, because the handler may change the button's
    // text.
    const std::string caption = found.control->text;
    log_.write("dialog press " + step.name + " (" + caption + ")");
    handler.pressed(form, step.name);
    // A button may change its caption (a sound test's play and stop).
    if (const FormControl* after = find(form, step.name).control; after && after->text != caption)
        log_.write("dialog button " + step.name + " now reads " + after->text);
    return true;
}

} // namespace velmira::platform
