/*
 * The timed click challenge: run checks the two variables, loads the pictures and then turns a
 * loop at each refresh slot, polling input until a click or OK lands on the target or the time
 * runs out, drawing a frame each turn. drawFrame picks one of three ways to draw: over a still
 * scene it repaints only the saved moving area, over a moving scene it tries drawMovedFrame, and
 * otherwise it draws a whole frame and saves what lies under the moving area anew. under_ and
 * drawnVersion_ tie the frames together: a partial frame is drawn only when nobody else drew on
 * the front buffer since the last one.
 */
#include "ui/click_challenge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_channels.h"
#include "graphics/blitter.h"
#include "graphics/frame_buffers.h"
#include "graphics/rotation_draw.h"
#include "graphics/transitions.h"
#include "resource/preferences.h"
#include "resource/trace.h"
#include "script/flag_store.h"
#include "text/message_window.h"
#include "ui/actions.h"
#include "ui/button_set.h"

namespace velmira {

bool ClickChallenge::hits(Point point) {
    // Widened to 64 bits so that squaring the offsets of far-off points cannot overflow.
    const int64_t dx = int64_t{point.x} - kTarget.x;
    const int64_t dy = int64_t{point.y} - kTarget.y;
    // Strictly below: (770, 505) is 55 away, 3025 is not below 3025 and misses, while (760, 505)
    // gives 2025 and hits.
    return dx * dx + dy * dy < kHitRadiusSquared;
}

double ClickChallenge::timeLeft(uint32_t elapsedMs) {
    // The min keeps the unsigned subtraction from wrapping once the time is up; 0.00025 is 1/4000,
    // so 1000 ms elapsed gives 3000 * 0.00025 = 0.75.
    const uint32_t left = kTimeLimitMs - std::min(elapsedMs, kTimeLimitMs);
    return left * 0.00025;
}

int32_t ClickChallenge::flashOpacity(double timeLeft) {
    // For f = 0.75, floor(191.25) = 191; the clamp keeps the result in 0..255.
    return std::clamp(static_cast<int32_t>(std::floor(timeLeft * 255.0)), 0, 255);
}

ClickChallenge::ClickChallenge(ScreenHost& host, const ArchiveIndex& archives,
                               const MessageWindow& window, SoundChannels& sound, FlagStore& flags,
                               const UserPreferences& preferences, const Trace& trace,
                               EngineObserver& observer)
    : host_(host), archives_(archives), window_(window), sound_(sound), flags_(flags),
      preferences_(preferences), trace_(trace), observer_(observer) {}

platform::FrameRect ClickChallenge::movingArea() const {
    // The clock turns about its pivot, put on the target: it stays within the circle its
    // farthest corner sweeps (and a pixel more for the sampling).
    double reach = 0;
    // The picture's four corners, measured from the pivot.
    for (const int32_t cx : {0, clock_.width()})
        for (const int32_t cy : {0, clock_.height()})
            reach = std::max(reach, std::hypot(cx - kClockPivot.x, cy - kClockPivot.y));
    const auto r = static_cast<int32_t>(std::ceil(reach)) + 2;
    // The box joins the square of half-side r around the target with the flash's rectangle.
    const int32_t left = std::min(kTarget.x - r, kFlashAt.x);
    const int32_t top = std::min(kTarget.y - r, kFlashAt.y);
    const int32_t right = std::max(kTarget.x + r, kFlashAt.x + flash_.width());
    const int32_t bottom = std::max(kTarget.y + r, kFlashAt.y + flash_.height());
    return platform::FrameRect{left, top, right - left, bottom - top};
}

void ClickChallenge::drawMoving(Surface& front, double timeLeft) const {
    drawRotated(front, clock_, kTarget.x, kTarget.y, kClockPivot.x, kClockPivot.y, timeLeft, 1.0);
    blend(front, flash_, BlendMode::Screen, kFlashAt.x, kFlashAt.y, flashOpacity(timeLeft));
}

void ClickChallenge::drawFrame(double timeLeft) {
    FrameBuffers& frames = host_.frames();
    // Nothing else drew on the front buffer since the last frame, and the scene stands
    // still: the moving area alone is drawn again; over a moving scene, also where it moved.
    const bool overLast = under_.valid() && frames.frontVersion == drawnVersion_;
    bool sceneUpdated = false;
    if (overLast && host_.transitions().sceneSettled()) {
        paintFrontRect(host_, under_.left(), under_.top(), under_.width(), under_.height(),
                       [&](Surface& front) {
                           under_.restore(front);
                           drawMoving(front, timeLeft);
                       });
    } else if (!overLast || !drawMovedFrame(timeLeft, sceneUpdated)) {
        if (!sceneUpdated) host_.transitions().updateScene();
        paintFront(host_, [&](Surface& front) {
            window_.draw(front, false, host_.clock().now());
            const platform::FrameRect area = movingArea();
            // Kept before the clock is drawn, so the saved area holds the scene and the window
            // only.
            under_.keep(front, area.x, area.y, area.width, area.height);
            drawMoving(front, timeLeft);
        });
    }
    // Taken after painting, so the next frame can tell whether anyone else drew.
    drawnVersion_ = frames.frontVersion;
}

bool ClickChallenge::drawMovedFrame(double timeLeft, bool& sceneUpdated) {
    FrameBuffers& frames = host_.frames();
    Surface& front = frames.front;
    // The version from before this frame's changes, which presentRects is given.
    const uint64_t shown = frames.frontVersion;
    if (!restoreMovedUnderWindow(host_, &window_, moved_, sceneUpdated)) return false;
    bool underMoved = false;
    // A half-open overlap test: rectangles that only touch at an edge do not count.
    for (const platform::FrameRect& r : moved_) {
        underMoved =
            underMoved || (r.x < under_.left() + under_.width() && under_.left() < r.x + r.width &&
                           r.y < under_.top() + under_.height() && under_.top() < r.y + r.height);
    }
    // What lies under the clock is kept anew where the scene moved beneath it.
    const platform::FrameRect area{under_.left(), under_.top(), under_.width(), under_.height()};
    if (underMoved) {
        restoreUnderWindow(host_, &window_, area);
        under_.keep(front, area.x, area.y, area.width, area.height);
    } else {
        under_.restore(front);
    }
    drawMoving(front, timeLeft);
    // The moving area is presented together with the rectangles where the scene moved.
    moved_.push_back(area);
    frames.frontChanged();
    host_.presentRects(shown, moved_);
    return true;
}

ChallengeEvent ClickChallenge::run(std::string_view resultVariable,
                                   std::string_view enableVariable) {
    // Taken before the loop, because input on the system screens ends skip mode.
    const bool wasSkipping = host_.skipping();
    // Checked first: a disabled challenge reports Disabled even when its result is already set.
    if (flags_.lookup(enableVariable) == 0) {
        observer_.challenge(ChallengeEvent::Disabled);
        return ChallengeEvent::Disabled;
    }
    if (flags_.lookup(resultVariable) != 0) {
        observer_.challenge(ChallengeEvent::AlreadyDone);
        return ChallengeEvent::AlreadyDone;
    }

    // What cannot be loaded or played is left out, as anywhere in the engine: the player
    // still gets the four seconds (the clock's place is the same without its picture).
    const struct {
        Image& image;
        const char* name;
    } pictures[] = {{clock_, kClockImage}, {flash_, kFlashImage}};
    // The references to the two members let one loop load both pictures.
    for (const auto& picture : pictures) {
        if (!picture.image.load(archives_, picture.name))
            trace_.reason(std::string("click challenge: picture \"") + picture.name +
                          "\" not shown; the challenge runs without it");
    }
    // Traced only when a sound device exists; without one the silence is expected.
    if (!sound_.playSe(kStartSound) && sound_.available())
        trace_.reason(std::string("click challenge: sound \"") + kStartSound +
                      "\" not played; the challenge runs silent");
    observer_.challenge(ChallengeEvent::Started);

    // Every click is the challenge's: no box button takes it.
    host_.buttons().arm(ButtonArming::None);
    const uint32_t start = host_.clock().now();
    // A press left over from before the challenge must not count.
    host_.clearPendingAction();
    ChallengeEvent ending = ChallengeEvent::Left;
    // The clock moves with every frame: each turn waits for the next refresh slot.
    while (host_.pumpAndPollInput(InputContext::SystemScreen,
                                  NextDue::nextTurn(host_.clock().now()))) {
        const uint32_t elapsed = platform::elapsed(start, host_.clock().now());
        const int32_t action = host_.pendingAction();
        // A click or OK that misses is used up, and the loop goes on.
        if (action == kActionClick || action == kActionOk) {
            host_.clearPendingAction();
            if (hits(host_.mouse())) {
                ending = ChallengeEvent::Succeeded;
                break;
            }
        }
        // Any arrow puts the cursor on the target, so that OK can succeed next.
        if (action >= kActionLeft && action <= kActionDown) host_.moveMouse(kTarget);
        host_.clearPendingAction();
        // Checked after the input, so a hit in the turn the time ends still counts.
        if (elapsed > kTimeLimitMs) {
            ending = ChallengeEvent::TimedOut;
            break;
        }
        drawFrame(timeLeft(elapsed));
    }

    if (ending == ChallengeEvent::Succeeded) {
        if (!sound_.playSe(kSuccessSound) && sound_.available())
            trace_.reason(std::string("click challenge: sound \"") + kSuccessSound +
                          "\" not played");
        host_.transitions().flash(2, Rgb{255, 255, 255});
        flags_.assign(resultVariable, 1);
    } else {
        // Stops the start sound on a time-out and on quitting alike.
        sound_.stopSe();
    }
    host_.clearPendingAction();
    if (wasSkipping && !preferences_.stopSkipAfterChoice) host_.setSkipMode();
    clock_.reset();
    flash_.reset();
    // Without a saved area, the next run starts with a whole frame.
    under_.forget();
    observer_.challenge(ending);
    return ending;
}

} // namespace velmira
