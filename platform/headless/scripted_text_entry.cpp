/*
 * Tracks whether a text field is open, logging only real openings and closings; type queues
 * timeline text as one TextInput event, or logs its timeline line when no field is open.
 */
#include "platform/headless/scripted_text_entry.h"

#include <string>

#include "platform/headless/run_log.h"
#include "platform/headless/timeline_queue.h"

namespace velmira::platform {

void ScriptedTextEntry::start(const FrameRect& area) {
    // A repeated start logs nothing, so only the first area shows.
    if (!open_)
        log_.write("text field opened at " + std::to_string(area.x) + "," + std::to_string(area.y) +
                   " (" + std::to_string(area.width) + " x " + std::to_string(area.height) + ")");
    open_ = true;
}

void ScriptedTextEntry::stop() {
    if (open_) log_.write("text field closed");
    open_ = false;
}

void ScriptedTextEntry::type(std::string_view utf8, int line) {
    if (!open_) {
        log_.write("text of timeline line " + std::to_string(line) +
                   " typed with no text field open: nothing took it");
        return;
    }
    events_.push(textInputEvent(std::string(utf8)));
}

} // namespace velmira::platform
