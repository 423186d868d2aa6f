// The engine's side of its screens (ui/screen_host.h): the pump with its input state, the
// screen with its buffers and transitions, the button sets and the window's mouse cursor.
#pragma once

#include "app/event_pump.h"
#include "app/screen.h"
#include "ui/button_set.h"
#include "ui/screen_host.h"

namespace velmira {

// Every ScreenHost call is forwarded to one of the objects given at construction: pumping and
// input to the EventPump and its InputState, buffers, transitions and presenting to the Screen,
// and cursor moves to the window. Only references are held, so the pump, screen, button sets,
// window and clock must all outlive this host.
class EngineScreenHost final : public ScreenHost {
  public:
    EngineScreenHost(EventPump& pump, Screen& screen, ButtonSets& buttons, platform::Window& window,
                     platform::Clock& clock)
        : pump_(pump), screen_(screen), buttons_(buttons), window_(window), clock_(clock) {}

    // Idles first when asked or while the window is inactive, then drains the queue through the
    // context's shortcuts and samples mouse and pad.
    bool pumpAndPollInput(InputContext context, IdleSleep idle) override {
        return pump_.pumpAndPollInput(context, idle);
    }
    // Waits until the due time, an event or the next refresh slot; while the window is minimised
    // it blocks for an event instead.
    bool pumpAndPollInput(InputContext context, const NextDue& due) override {
        return pump_.pumpAndPollInput(context, due);
    }
    bool pumpOneEvent(platform::Event& event) override { return pump_.pumpOneEvent(event); }
    bool quitSeen() const override { return pump_.quitSeen(); }
    // Runs the pump's turn handler with PumpTurn::PlayerWait, so anything that must be written
    // before the player acts is written before this wait starts.
    void beforePlayerWait() override { pump_.beforePlayerWait(); }

    // The pending action and index are read from the pump's input state, which every dispatched
    // event and every poll updates.
    int32_t pendingAction() const override { return pump_.input().pendingAction(); }
    int32_t pendingIndex() const override { return pump_.input().pendingIndex(); }
    void setPendingAction(int32_t action) override { pump_.input().setPendingAction(action); }
    void clearPendingAction() override { pump_.input().clearPendingAction(); }
    Point mouse() const override { return pump_.input().mouse(); }
    bool leftDown() const override { return pump_.input().leftDown(); }
    // Moves the window's cursor in client coordinates, while mouse() reads the input state, not
    // the window.
    void moveMouse(Point client) override { window_.moveMouse(client.x, client.y); }

    bool skipping() const override { return pump_.input().isSkipping(); }
    bool autoMode() const override { return pump_.input().isAutoMode(); }
    void setSkipMode() override { pump_.input().setSkipMode(); }
    void setNormalMode() override { pump_.input().setNormalMode(); }

    FrameBuffers& frames() override { return screen_.frames(); }
    Transitions& transitions() override { return screen_.transitions(); }
    void present() override { screen_.present(); }
    // The screen's showFrame serves showScene.
    void showScene() override { screen_.showFrame(); }
    // since and the changed rectangles pass unchanged to the screen, which presents only those
    // areas.
    void presentRects(uint64_t since, std::span<const platform::FrameRect> changed) override {
        screen_.presentRects(since, changed);
    }
    ButtonSets& buttons() override { return buttons_; }
    platform::Clock& clock() override { return clock_; }

  private:
    EventPump& pump_;
    Screen& screen_;
    ButtonSets& buttons_;
    platform::Window& window_;
    platform::Clock& clock_;
};

} // namespace velmira
