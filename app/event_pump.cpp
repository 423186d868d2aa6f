#include "app/event_pump.h"

#include "app/accelerators.h"
#include "app/frame_overlay.h"
#include "app/main_window.h"

namespace velmira {

bool EventPump::dispatch(const platform::Event& event) {
    if (event.type == platform::EventType::Quit) {
        quitSeen_ = true;
        return false;
    }
    window_.handleEvent(event);
    input_.handle(event);
    return true;
}

bool EventPump::pumpEvents() {
    if (quitSeen_) return false;
    return drain(nullptr);
}

bool EventPump::drain(const InputContext* context) {
    platform::Event event;
    if (!events_.poll(event)) return true; // the common case: one cheap look per script line
    beginTurn();
    do {
        // An author's reload, pressed while the story runs (not on a system screen, where
        // R may be typed into a memo), is asked of the next loop that serves the story's
        // actions (a page, a choice).
        if (authorKeys_ && (!context || *context != InputContext::SystemScreen) &&
            event.type == platform::EventType::KeyDown &&
            isAuthorReloadKey(event.key().key, event.key().modifiers)) {
            input_.requestReload();
            continue;
        }
        // A shortcut of the context is consumed as an action and goes no further; the
        // engine's own keys are served here and are no action of the loop.
        if (context && event.type == platform::EventType::KeyDown) {
            const int32_t code = translateKey(*context, event.key().key, event.key().modifiers);
            if (isEngineKey(code)) {
                if (engineKeys_) engineKeys_(code);
                continue;
            }
        }
        if (context && input_.translateAccelerators(*context, event)) continue;
        if (!dispatch(event)) return false;
    } while (events_.poll(event));
    return true;
}

bool EventPump::waitAndDispatch() {
    platform::Event event;
    return waitAndDispatch(event);
}

bool EventPump::waitAndDispatch(platform::Event& event) {
    beginTurn(PumpTurn::Blocking);
    // While the overlay will change, the wait ends there too, and the turn handler shows it.
    while (overlay_) {
        const uint32_t now = clock_.now();
        const std::optional<uint32_t> change = overlay_->nextChange(now);
        if (!change) break;
        if (!platform::reached(now, *change) && events_.waitFor(*change - now)) break;
        beginTurn();
    }
    if (!events_.wait(event)) {
        // Nothing can ever arrive (a headless run without a timeline end): treat it as
        // the end of the program rather than blocking for ever.
        quitSeen_ = true;
        return false;
    }
    return dispatch(event);
}

bool EventPump::pumpOneEvent() {
    if (quitSeen_) return false;
    return waitAndDispatch();
}

bool EventPump::pumpOneEvent(platform::Event& event) {
    if (quitSeen_) return false;
    return waitAndDispatch(event);
}

bool EventPump::idle() {
    if (quitSeen_) return false;
    if (window_.minimised()) return waitAndDispatch();
    clock_.sleep(1);
    return true;
}

bool EventPump::startTurn() {
    if (quitSeen_) return false;
    beginTurn();
    return true;
}

bool EventPump::look(InputContext context) {
    if (!drain(&context)) return false;
    input_.poll(context, window_.active(), pad_);
    return true;
}

bool EventPump::pumpAndPollInput(InputContext context, IdleSleep idleSleep) {
    if (!startTurn()) return false;
    if ((idleSleep == IdleSleep::Yes || !window_.active()) && !idle()) return false;
    return look(context);
}

bool EventPump::pumpAndPollInput(InputContext context, const NextDue& due) {
    if (!startTurn()) return false;
    if (window_.minimised()) {
        if (!waitAndDispatch()) return false;
    } else {
        idleUntil(due);
    }
    return look(context);
}

void EventPump::idleUntil(const NextDue& due) {
    const uint32_t now = clock_.now();
    const bool paced = due.atNextTurn();
    uint32_t wake = paced ? pacer_.nextTurnAt(now) : due.when();
    bool untilDue = !paced;
    // The overlay's next change is a due time of every loop.
    if (const std::optional<uint32_t> change = overlay_ ? overlay_->nextChange(now) : std::nullopt;
        change && static_cast<int32_t>(*change - wake) < 0) {
        wake = *change;
        untilDue = true;
    }
    if (untilDue && window_.active() && padPlugged()) {
        const uint32_t slot = pacer_.nextTurnAt(now);
        if (static_cast<int32_t>(slot - wake) < 0) {
            wake = slot;
            untilDue = false;
        }
    }
    if (platform::reached(now, wake)) return;
    // Before a wait longer than a refresh, what must be on the disk is written; shorter
    // ones, and turns paced to the display, are only the pump keeping step.
    const uint32_t ahead = wake - now;
    if (untilDue && ahead > static_cast<uint32_t>(1000 / pacer_.refreshRate()))
        beginTurn(PumpTurn::Blocking);
    events_.waitFor(ahead);
}

bool EventPump::padPlugged() const {
    platform::PadState state;
    return pad_ && pad_->read(state);
}

} // namespace velmira
