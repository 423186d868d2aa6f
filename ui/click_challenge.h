// The timed click challenge, the script's `custom` line: a ticking clock on the message box
// that the player has four seconds to click. Success sets the script's result variable to
// 1, so that the story can branch on whether the player reacted in time.
//
//   custom RESULT ENABLE
//
// Nothing happens while the variable ENABLE is 0, nor once RESULT is non-zero (a second
// run after a success does nothing). Otherwise "se_020.ogg" plays and, for 4000 ms, the
// clock "sys_box_clock_c.png" turns about its pivot (80, 80) centred on (715, 505), one
// turn back to its rest as the time runs out (angle f turns, f the fraction of time
// left), over the message window and under "sys_box_flash.png" at (630, 400), which fades
// with f in the Screen blend. A click or OK (Enter, Space) with the mouse closer than 55
// pixels to (715, 505) succeeds: "se_017.ogg", two white flashes, RESULT := 1. The arrows
// and the pad put the mouse cursor on the clock. Time running out, or the program
// quitting, stops the start sound and leaves RESULT as it was.
//
// Skipping does not shorten the challenge: the four seconds always run unless the player
// hits the clock. Skip mode, which the system screens' input ends, is switched on again
// afterwards when it was on (or Ctrl held) before, unless the preference
// stopSkipAfterChoice is on - as after a choice.
//
// A missing clock or flash picture is not drawn and a missing sound is silent (as every
// picture and sound of the engine); the challenge runs all the same and the trace says so
// with the script line.
//
// The loop turns at the display's refresh slots (the clock moves with every frame) and
// presents once a slot, in the system screens' input context. Over a still scene only the
// area the clock and the flash cover changes: it is drawn on what lay under it and
// presented alone.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/saved_area.h"
#include "graphics/surface.h"
#include "ui/engine_observer.h"
#include "ui/screen_host.h"

namespace velmira {

class ArchiveIndex;
class FlagStore;
class MessageWindow;
class SoundChannels;
class Trace;
struct UserPreferences;

class ClickChallenge {
  public:
    static constexpr uint32_t kTimeLimitMs = 4000;
    static constexpr Point kTarget{715, 505};
    // A point counts when its squared distance from the target is below this: closer than
    // 55 pixels.
    static constexpr int32_t kHitRadiusSquared = 55 * 55;
    static constexpr char kClockImage[] = "sys_box_clock_c.png";
    static constexpr Point kClockPivot{80, 80};
    static constexpr char kFlashImage[] = "sys_box_flash.png";
    static constexpr Point kFlashAt{630, 400};
    static constexpr char kStartSound[] = "se_020.ogg";
    static constexpr char kSuccessSound[] = "se_017.ogg";

    // True when a click at the point hits the clock.
    static bool hits(Point point);
    // The fraction of the time left after `elapsed` ms, from 1 (start) to 0 (time up): it
    // turns the clock and fades the flash.
    static double timeLeft(uint32_t elapsedMs);
    // The flash picture's opacity for that fraction: min(255, floor(f * 255)).
    static int32_t flashOpacity(double timeLeft);

    ClickChallenge(ScreenHost& host, const ArchiveIndex& archives, const MessageWindow& window,
                   SoundChannels& sound, FlagStore& flags, const UserPreferences& preferences,
                   const Trace& trace, EngineObserver& observer);

    // Runs the challenge with the names of its two variables (or numbers); the script
    // always goes on with its next line.
    ChallengeEvent run(std::string_view resultVariable, std::string_view enableVariable);

  private:
    // One frame: the scene, the message window, the clock and the flash for the fraction
    // of time left.
    void drawFrame(double timeLeft);
    // A frame over a scene that moves, drawn over the last frame where nobody drew since:
    // only where the scene moved (the scene put back, the window's part over it) and the
    // moving area are drawn again and presented. False when the frame cannot be had so
    // (sceneUpdated tells whether the scene was updated whole then): a whole frame follows.
    bool drawMovedFrame(double timeLeft, bool& sceneUpdated);
    // The clock and the flash alone.
    void drawMoving(Surface& front, double timeLeft) const;
    // The rectangle the clock may cover at any angle, joined with the flash's.
    platform::FrameRect movingArea() const;

    ScreenHost& host_;
    const ArchiveIndex& archives_;
    const MessageWindow& window_;
    SoundChannels& sound_;
    FlagStore& flags_;
    const UserPreferences& preferences_;
    const Trace& trace_;
    EngineObserver& observer_;
    // Loaded for one run and freed after it.
    Image clock_;
    Image flash_;
    // The scene and the message window under the moving area, kept from the last whole
    // frame, and the front buffer's version after the last frame drawn.
    SavedArea under_;
    uint64_t drawnVersion_ = 0;
    // Scratch of drawMovedFrame: the rectangles presented.
    std::vector<platform::FrameRect> moved_;
};

} // namespace velmira
