/*
 * Turns --choose numbers and timeline "choose" entries into input. offer records the open menu's
 * choices and, when a list was given, takes its next number at once. choose takes a number on
 * demand. Both go through click, which queues a mouse move, press and release at the choice's
 * point.
 */
#include "platform/headless/scripted_chooser.h"

#include <algorithm>
#include <string>

#include "platform/events.h"
#include "platform/headless/run_log.h"
#include "platform/headless/timeline_queue.h"

namespace velmira::platform {

int32_t ScriptedChooser::next() const {
    return list_ && position_ < list_->size() ? (*list_)[position_] : 0;
}

ScriptedChooser::ScriptedChooser(TimelineEventQueue& events, RunLog& log,
                                 std::optional<std::vector<int32_t>> list)
    : events_(events), log_(log), list_(std::move(list)) {
    // Ctrl goes into the queue at construction, ahead of any other input.
    if (list_) events_.push(keyEvent(EventType::KeyDown, Key::ControlLeft));
}

ScriptedChooser::Answer ScriptedChooser::offer(std::vector<Offer> offers) {
    offers_ = std::move(offers);
    open_ = true;
    if (!list_) return Answer::Waiting;
    if (position_ >= list_->size()) return Answer::RanOut;
    const int32_t number = (*list_)[position_];
    // A number not offered leaves position_ unchanged, so next() still names it.
    if (!click(number)) return Answer::NotOffered;
    ++position_;
    taken_.push_back(number);
    return Answer::Chosen;
}

bool ScriptedChooser::choose(int32_t number) {
    if (!open_) {
        log_.write("choose " + std::to_string(number) + ": no choice menu is open");
        return false;
    }
    if (!click(number)) {
        log_.write("choose " + std::to_string(number) + ": the menu does not offer it");
        return false;
    }
    return true;
}

bool ScriptedChooser::click(int32_t number) {
    // When numbers repeat among the offers, the first match is the one clicked.
    const auto it = std::find_if(offers_.begin(), offers_.end(),
                                 [number](const Offer& o) { return o.number == number; });
    if (it == offers_.end()) return false;
    if (it->x < 0) return true; // taken by doing nothing (a challenge left to run out)
    events_.push(mouseEvent(EventType::MouseMove, it->x, it->y));
    events_.push(mouseEvent(EventType::MouseDown, it->x, it->y));
    events_.push(mouseEvent(EventType::MouseUp, it->x, it->y));
    return true;
}

} // namespace velmira::platform
