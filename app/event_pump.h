// The three event pumps through which every waiting loop keeps the window alive.
// Once the quit event has been seen, every pump returns false at once, so all nested
// waiting loops unwind.
#pragma once

#include <cstdint>
#include <functional>

#include "app/frame_pacer.h"
#include "app/input_state.h"
#include "script/next_due.h"

#include "platform/platform.h"
#include "script/script_host.h"

namespace velmira {

class ButtonSets;
class FrameOverlay;
class MainWindow;
struct EnginePreferences;
struct UserPreferences;

// What the pump does after the turn handler: goes on at once, or blocks until an event
// arrives (and the program may wait there for ever, or be killed); PlayerWait blocks too,
// and the player is the one awaited (a page waits to be turned): the time is the player's.
enum class PumpTurn : uint8_t { Polling, Blocking, PlayerWait };

class EventPump {
  public:
    // preferences: the input assignments (`buttonActions`) the input state translates
    // through, read at each use. pad: game pad 0, null where the platform has none.
    // overlay: what the window shows over the frame (null: nothing); every turn wakes for
    // its next change, so that a notice goes away on time whatever the loop waits for.
    // buttons: the button sets the input state offers the left button (null: none).
    // turnHandler: runs before an event is handled, before the pump blocks (told so), and
    // at the start of every turn of a waiting loop (pumpAndPollInput): the engine writes
    // the flag files there, those that changed, at most every 250 ms and before blocking
    // at once. A script that runs on without waiting meets it at the next event (the
    // window's 2 s timer at the latest). Empty: nothing runs.
    // engineKeys: serves the engine's own keys (ui/actions.h) that a waiting loop reads,
    // which never become its pending action. Empty: they do nothing. enginePreferences: the
    // engine's own, which the input state reads for rollback (null: off).
    EventPump(platform::EventQueue& events, platform::Clock& clock, MainWindow& window,
              const UserPreferences& preferences, platform::Pad* pad = nullptr,
              const FrameOverlay* overlay = nullptr, ButtonSets* buttons = nullptr,
              std::function<void(PumpTurn)> turnHandler = {},
              std::function<void(int32_t)> engineKeys = {},
              const EnginePreferences* enginePreferences = nullptr)
        : events_(events), clock_(clock), window_(window), pad_(pad), overlay_(overlay),
          turnHandler_(std::move(turnHandler)), engineKeys_(std::move(engineKeys)),
          input_(preferences, buttons, enginePreferences) {}

    bool quitSeen() const { return quitSeen_; }
    // An author's run (velmira --dev): R asks for a reload (InputState::requestReload).
    // Off: the key is an ordinary key, as for every player.
    void setAuthorKeys(bool on) { authorKeys_ = on; }
    // What the player asked for; every dispatched event passes through it.
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    // The display's refresh slots: the waiting loops turn at them, the screen presents at
    // them.
    FramePacer& pacer() { return pacer_; }

    // Dispatches every waiting event without blocking. False once quit is seen.
    bool pumpEvents();
    // Blocks for one event and dispatches it. False once quit is seen.
    bool pumpOneEvent();
    // The same, handing the event out too (a field that takes typed text edits with it).
    bool pumpOneEvent(platform::Event& event);
    // The pump of every interactive wait: idles when asked or when the application is
    // inactive, then drains the queue - each event through the shortcuts of the context
    // first, the others to the window and the input state - and samples mouse and pad
    // into the pending action and the play mode (InputState::poll).
    bool pumpAndPollInput(InputContext context, IdleSleep idle);
    // The pump of a waiting loop that knows when it next has something to do: the turn
    // blocks in the platform's event wait until the due time unless an event comes first;
    // a turn due at once (the loop shows something new with every turn) waits for the
    // display's next refresh slot. So a page that only waits costs a turn per change of
    // what it shows, an effect one turn per refresh. While a pad is plugged into the
    // active window the turn waits a refresh at most: the pad is polled, its input is no
    // event.
    bool pumpAndPollInput(InputContext context, const NextDue& due);
    // The pacing half of pumpAndPollInput on its own: sleeps 1 ms, or while the window is
    // minimised blocks until an event arrives (and dispatches it). False once quit is seen.
    // The main loop idles so when the root script starts again.
    bool idle();
    // A wait for the player begins (a page waits to be turned): the turn handler runs as
    // before blocking, so what must be on the disk before the player acts is written now.
    void beforePlayerWait() { beginTurn(PumpTurn::PlayerWait); }

  private:
    // Dispatches one event; false when it was the quit event.
    bool dispatch(const platform::Event& event);
    // Dispatches every waiting event without blocking, each first through the shortcuts
    // of the context when one is given. False once quit is seen.
    bool drain(const InputContext* context);
    // Blocks for one event (a turn of its own) and dispatches it. The overlay's changes
    // meanwhile are turns of their own (the turn handler shows them).
    bool waitAndDispatch();
    bool waitAndDispatch(platform::Event& event);
    // The start of a waiting turn: false once quit is seen.
    bool startTurn();
    // The looking half of a waiting turn: the drain through the shortcuts, then the input.
    bool look(InputContext context);
    // Blocks until the due time (or the next refresh slot), an event, or something the
    // queue says may have changed what the engine polls.
    void idleUntil(const NextDue& due);
    bool padPlugged() const;
    void beginTurn(PumpTurn turn = PumpTurn::Polling) {
        if (turnHandler_) turnHandler_(turn);
    }

    platform::EventQueue& events_;
    platform::Clock& clock_;
    MainWindow& window_;
    platform::Pad* pad_;
    const FrameOverlay* overlay_;
    std::function<void(PumpTurn)> turnHandler_;
    bool authorKeys_ = false;
    std::function<void(int32_t)> engineKeys_;
    InputState input_;
    FramePacer pacer_;
    bool quitSeen_ = false;
};

} // namespace velmira
