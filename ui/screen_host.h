// What a screen of the engine's own - the choice menu, the save/load screen, the history,
// the click challenge - asks of the engine while it is open: a pump turn in its input
// context, the player's pending action and the mouse, the play mode, the frame buffers and
// the transitions of the scene behind it, presenting, the button sets and the clock. The
// Engine implements it once; a screen takes it (and whatever it needs of its own) in its
// constructor.
//
// Serving the system actions is not part of it: those actions open screens, so a screen
// that serves them (the choice menu) takes the dispatcher separately (SystemActionServer).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "graphics/frame_buffers.h"
#include "graphics/surface.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/window.h"
#include "script/input_context.h"
#include "script/next_due.h"

namespace velmira {

class ButtonSets;
class MessageWindow;
class Transitions;

class ScreenHost {
  public:
    virtual ~ScreenHost() = default;

    // One turn of a waiting loop: idles when asked, dispatches the window's events
    // through the shortcuts of the context, samples the mouse and the pad into the pending
    // action. False once the program quits: the screen then closes at once.
    virtual bool pumpAndPollInput(InputContext context, IdleSleep idle) = 0;
    // The same turn for a loop that knows when it next has something to show: it idles
    // until the due time unless an event comes first.
    virtual bool pumpAndPollInput(InputContext context, const NextDue& due) = 0;
    // The turn of a field that takes typed text: blocks for one event, which reaches the
    // window and the input state as any event does but never the shortcuts (so the
    // window's menu commands and keys are swallowed), and hands it to the caller, which
    // edits with the keys and the text. False once the program quits.
    virtual bool pumpOneEvent(platform::Event& event) = 0;
    virtual bool quitSeen() const = 0;
    // A wait for the player begins: what must be on the disk before the player acts again
    // (the flag values) is written now.
    virtual void beforePlayerWait() = 0;

    // The player's pending action (ui/actions.h) and the id of the button it came from
    // (-1: none).
    virtual int32_t pendingAction() const = 0;
    virtual int32_t pendingIndex() const = 0;
    virtual void setPendingAction(int32_t action) = 0;
    virtual void clearPendingAction() = 0;
    // The mouse as the last pump turn sampled it (client coordinates, the screen's pixels).
    virtual Point mouse() const = 0;
    virtual bool leftDown() const = 0;
    // Puts the mouse cursor at a client point (keyboard and pad navigation between buttons).
    virtual void moveMouse(Point client) = 0;

    // The play mode: skipping (Ctrl held, or skip mode), auto mode, and setting it.
    virtual bool skipping() const = 0;
    virtual bool autoMode() const = 0;
    virtual void setSkipMode() = 0;
    virtual void setNormalMode() = 0;

    virtual FrameBuffers& frames() = 0;
    virtual Transitions& transitions() = 0;
    // Hands the front buffer to the window when it changed since it was last shown.
    virtual void present() = 0;
    // One frame of the scene alone: updated, then presented; a scene that moved only in
    // some rectangles presents only those.
    virtual void showScene() = 0;
    // Presents a front buffer that differs from its version `since` only inside the
    // rectangles: when the window shows that version, only they go to it.
    virtual void presentRects(uint64_t since, std::span<const platform::FrameRect> changed) = 0;
    virtual ButtonSets& buttons() = 0;
    virtual platform::Clock& clock() = 0;
};

// The system actions as a screen that offers them serves them: true when the script
// position changed (a load, back to the title, a quit request) and the screen must close.
class SystemActionServer {
  public:
    virtual ~SystemActionServer() = default;
    virtual bool serve(InputContext context) = 0;
};

// Draws into the front buffer, marks it changed and presents it: the one way a screen puts
// its picture on the window, so that no screen can forget the mark and leave its last
// picture on the window after it closed.
template <typename Draw> void paintFront(ScreenHost& host, Draw&& draw) {
    FrameBuffers& frames = host.frames();
    draw(static_cast<Surface&>(frames.front));
    frames.frontChanged();
    host.present();
}

// The same for a change inside one rectangle of a front buffer that otherwise shows what
// the window shows: only the rectangle is presented.
template <typename Draw>
void paintFrontRect(ScreenHost& host, int32_t x, int32_t y, int32_t width, int32_t height,
                    Draw&& draw) {
    FrameBuffers& frames = host.frames();
    const uint64_t shown = frames.frontVersion;
    draw(static_cast<Surface&>(frames.front));
    frames.frontChanged();
    const platform::FrameRect changed{x, y, width, height};
    host.presentRects(shown, std::span(&changed, 1));
}

// What a screen draws over the scene and the message window's part inside one rectangle
// of the front buffer, clipped to it: its own pieces (buttons, texts), as its whole frame
// has them there.
using DrawWithin = std::function<void(Surface& front, const platform::FrameRect& area)>;

// For a screen that keeps its picture - the message window's part (window null: not
// shown) and its own pieces (over) - over a scene that moves, drawn over the last frame
// where nobody drew since: the scene is updated, and each rectangle where it moved (moved
// lists them) gets the scene back with the window's part and the pieces over it. False
// when the frame cannot be had so - the buffers are not the screen's plain pictures, or a
// cross-fade or a new scene came (sceneUpdated tells whether the scene was updated whole
// then): a whole frame follows.
bool restoreMovedUnderWindow(ScreenHost& host, const MessageWindow* window,
                             std::vector<platform::FrameRect>& moved, bool& sceneUpdated,
                             const DrawWithin& over = {});
// One rectangle of the front buffer put back: the scene, the window's part over it (when
// window is not null), then over's pieces.
void restoreUnderWindow(ScreenHost& host, const MessageWindow* window,
                        const platform::FrameRect& area, const DrawWithin& over = {});

// What a waiting screen's frame shows besides the scene: an animation's frame, the mouse
// and its button (hover and pressed states), and whatever else the screen chooses to
// count (a scroll position, the box buttons' visibility).
struct FrameLook {
    int32_t cell = -1;
    Point mouse;
    bool leftDown = false;
    int32_t state = 0;
    friend bool operator==(const FrameLook&, const FrameLook&) = default;
};

// A waiting screen draws a frame only when it would look different from the last one it
// drew: its look changed, someone else drew into the front buffer, or the scene behind it
// moves (a cross-fade, an animated layer).
class RedrawGate {
  public:
    // Forgets the last frame: the next one is drawn whatever it shows.
    void reset() { drawn_ = false; }
    bool needed(ScreenHost& host, const FrameLook& look) const;
    // True when the frame of look differs from the last one in its animation cell alone
    // (same mouse and state, nobody drew since, the scene settled): a screen may then
    // redraw just the animated part.
    bool onlyCellChanged(ScreenHost& host, const FrameLook& look) const;
    // True when the frame of look may differ from the last one only in its animation cell
    // and where the scene behind moved (same mouse and state, nobody drew since): a screen
    // may then redraw just those parts.
    bool onlyCellOrSceneChanged(ScreenHost& host, const FrameLook& look) const;
    // After drawing the frame of look (and presenting it).
    void drawn(ScreenHost& host, const FrameLook& look);

  private:
    bool drawn_ = false;
    uint64_t frontVersion_ = 0;
    FrameLook look_;
};

} // namespace velmira
