// The headless form dialog: the timeline drives it. Its `dialog` entries are queued as they
// come ("dialog set textSpeedUnread 4", "dialog press playBgm", "dialog ok", "dialog
// cancel"); a dialog that opens takes the queued steps in order until an ok or a cancel,
// each as the player would make it - a value stored in the control and the handler told,
// a button pressed. A step the player could not make (no control of that name, a disabled
// control, a value outside the control's range or options, a press of something that is
// not a button) is not made, and the run log says so; a dialog with no ok or cancel
// queued is cancelled, and the run log says that too. Every step and the result go to the
// run log.
#pragma once

#include <deque>
#include <string>

#include "platform/form_dialog.h"

namespace velmira::platform {

class RunLog;

class ScriptedFormDialog final : public FormDialog {
  public:
    struct Step {
        enum class Kind : uint8_t { Set, Press, Ok, Cancel };
        Kind kind = Kind::Ok;
        std::string name;
        int32_t value = 0;
        int line = 0; // the timeline's line
    };

    explicit ScriptedFormDialog(RunLog& log) : log_(log) {}

    FormResult run(Form& form, FormHandler& handler) override;
    void queue(Step step) { steps_.push_back(std::move(step)); }

    // Dialogs shown so far.
    int opened() const { return opened_; }

  private:
    // One set or press; false (and a run-log line) when the player could not make it.
    bool set(Form& form, FormHandler& handler, const Step& step);
    bool press(Form& form, FormHandler& handler, const Step& step);

    RunLog& log_;
    std::deque<Step> steps_;
    int opened_ = 0;
};

} // namespace velmira::platform
