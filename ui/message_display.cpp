#include "ui/message_display.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/blitter.h"
#include "graphics/transitions.h"
#include "resource/preferences.h"
#include "resource/sjis.h"
#include "text/history.h"
#include "text/message_window.h"
#include "ui/actions.h"
#include "ui/button_set.h"

namespace velmira {

namespace {

bool advances(int32_t action) {
    return action == kActionClick || action == kActionOk || action == kActionAdvance;
}

// The first `limit` bytes of a Shift-JIS text, never ending inside a double-byte character.
std::string_view cutToCharacters(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = 0;
    while (end < limit) {
        const size_t length = sjis::characterLength(text, end);
        if (end + length > limit) break;
        end += length;
    }
    return text.substr(0, end);
}

} // namespace

int32_t millisecondsPerTextUnit(int32_t speed) {
    static constexpr int32_t kTable[] = {24, 16, 8, 4, 0};
    return speed >= 0 && speed < 5 ? kTable[speed] : 10;
}

int32_t autoAdvanceDelay(int32_t autoSpeed) {
    // In 64 bits: a preference file written elsewhere may hold any speed.
    return static_cast<int32_t>(std::clamp<int64_t>(7000 - int64_t{700} * autoSpeed, 0, INT32_MAX));
}

MessageDisplay::MessageDisplay(ScreenHost& host, SystemActionServer& actions, MessageWindow& window,
                               History& history, const UserPreferences& preferences,
                               EngineObserver& observer, VoiceChannel* voice)
    : host_(host), actions_(actions), window_(window), history_(history), preferences_(preferences),
      observer_(observer), voice_(voice) {}

void MessageDisplay::showMessage(std::string_view line, bool alreadyRead) {
    // The speaker's name is what stands before the first ":" (0x3A is never a trail byte).
    const size_t colon = line.find(':');
    std::string_view name, text = line;
    if (colon != std::string_view::npos) {
        name = cutToCharacters(line.substr(0, colon), kMaxNameBytes);
        text = line.substr(colon + 1);
    }
    // Only "adv" and "novel" show messages; the other modes drop the line.
    if (mode_ == ScriptMode::Adv || mode_ == ScriptMode::Novel)
        pageDisplay(name, text, mode_ == ScriptMode::Novel, alreadyRead);
    stopVoiceOnPage();
}

void MessageDisplay::clearPage() {
    stopVoiceOnPage();
    window_.clearPage(static_cast<int32_t>(mode_));
}

void MessageDisplay::setDisplayMode(ScriptMode mode) {
    mode_ = mode;
    window_.switchLayout(isNovelMode(mode));
    window_.clearPage(static_cast<int32_t>(mode));
    stopVoiceOnPage();
}

void MessageDisplay::markHistorySavePoint() {
    history_.setMark();
}

void MessageDisplay::stopVoiceOnPage() {
    if (preferences_.stopVoiceOnPage && voice_) voice_->stopVoice();
}

void MessageDisplay::pageDisplay(std::string_view name, std::string_view text, bool novel,
                                 bool alreadyRead) {
    host_.clearPendingAction();
    window_.setText(text);
    const std::string shown = window_.historyText();
    history_.add(name, shown);
    window_.setName(name, novel);
    // The voice the script started for this line plays by now.
    observer_.page(PageEvent{PageEvent::Kind::Shown, name, shown, voicePlaying()});

    const int32_t msPerUnit = millisecondsPerTextUnit(alreadyRead ? preferences_.textSpeedRead
                                                                  : preferences_.textSpeedUnread);
    // Whether the page was read decides only its speed here. Skipping passes any page:
    // "既読のみ" ends skip mode before an unread page is shown (the script step), while
    // Ctrl is the forced skip and passes every page for as long as it is held.
    if (!typeText(msPerUnit)) {
        notify(PageEvent::Kind::Left);
        return;
    }
    host_.clearPendingAction();
    if (host_.skipping()) {
        notify(PageEvent::Kind::Skipped);
        return;
    }
    const PageEvent::Kind ending = waitForPage();
    // The box buttons are seen only while a page waits; left armed, an unseen button would
    // take the clicks of the waits that follow.
    host_.buttons().arm(ButtonArming::None);
    notify(ending);
}

bool MessageDisplay::typeText(int32_t msPerUnit) {
    typingGate_.reset();
    showFrame(false);
    const uint32_t start = host_.clock().now();
    NextDue due = typingDue(start, msPerUnit);
    while (host_.pumpAndPollInput(InputContext::Game, due)) {
        int32_t budget = -1;
        if (msPerUnit > 0 && !host_.skipping() && !advances(host_.pendingAction())) {
            // At most 2^32 / 4 ms: a budget that stays positive whatever the clock says.
            budget = static_cast<int32_t>(platform::elapsed(start, host_.clock().now()) /
                                          static_cast<uint32_t>(msPerUnit));
        }
        const bool more = window_.reveal(budget);
        showFrame(false);
        if (!more) {
            // The page now waits for the player, who finds what the script stored on the
            // disk. Skipping and auto mode wait for no one: the pump's turns write at their
            // pace.
            if (!host_.skipping() && !host_.autoMode()) host_.beforePlayerWait();
            notify(PageEvent::Kind::Revealed);
            return true;
        }
        if (actions_.serve(InputContext::Game)) return false;
        due = typingDue(start, msPerUnit);
    }
    return false;
}

NextDue MessageDisplay::typingDue(uint32_t start, int32_t msPerUnit) const {
    const uint32_t now = host_.clock().now();
    NextDue due(now);
    // The budget pays for the next token once it exceeds the time units used so far.
    const int64_t dueMs = (window_.timeUsed() + 1) * int64_t{std::max(msPerUnit, 1)};
    const int64_t ahead = dueMs - int64_t{platform::elapsed(start, now)};
    due.at(now + static_cast<uint32_t>(std::clamp<int64_t>(ahead, 0, NextDue::kMaxAheadMs)));
    if (!host_.transitions().sceneSettled()) due.everyTurn();
    return due;
}

PageEvent::Kind MessageDisplay::waitForPage() {
    const bool voiceAtStart = voicePlaying();
    const uint32_t start = host_.clock().now();
    const uint32_t delay = static_cast<uint32_t>(autoAdvanceDelay(preferences_.autoSpeed));
    // Auto mode turns the page once more than the delay has passed.
    const uint32_t autoAt = start + delay + 1;
    host_.buttons().arm(ButtonArming::PageWait);
    waitingGate_.reset();
    NextDue due = NextDue::nextTurn(start);
    while (host_.pumpAndPollInput(InputContext::Game, due)) {
        due = NextDue::nextTurn(host_.clock().now());
        if (host_.skipping()) return PageEvent::Kind::Skipped;
        const int32_t action = host_.pendingAction();
        if (action == 0) {
            const uint32_t now = host_.clock().now();
            if (host_.autoMode()) {
                // After a voice the page turns when it ends, with no extra delay.
                if (voiceAtStart ? !voicePlaying() : platform::elapsed(start, now) > delay)
                    return PageEvent::Kind::AutoAdvanced;
            }
            showFrame(true);
            due = waitingDue(now, host_.autoMode() && voiceAtStart, autoAt);
            continue;
        }
        if (advances(action)) return PageEvent::Kind::Advanced;
        if (host_.autoMode()) {
            // The action that entered auto mode (or repeated it) has done its work; left
            // pending, it would stop the wait from ever seeing the timer again.
            host_.clearPendingAction();
        } else if (actions_.serve(InputContext::Game)) {
            return PageEvent::Kind::Left;
        }
        host_.buttons().arm(ButtonArming::PageWait);
        waitingGate_.reset();
    }
    return PageEvent::Kind::Left;
}

NextDue MessageDisplay::waitingDue(uint32_t now, bool voiceTurnsPage, uint32_t autoAt) const {
    NextDue due(now);
    // The icon drawn at `now` shows until its cell changes.
    due.at(MessageWindow::nextWaitIconCellAt(now));
    // A cross-fade or an animation moves with every frame, and only polling finds the
    // end of the voice.
    if (!host_.transitions().sceneSettled() || voiceTurnsPage) due.everyTurn();
    if (host_.autoMode()) due.at(autoAt);
    return due;
}

void MessageDisplay::showFrame(bool waiting) {
    const uint32_t now = host_.clock().now();
    const bool boxVisible = !host_.skipping() && !host_.autoMode();
    const FrameLook look{MessageWindow::waitIconCell(now), host_.mouse(), host_.leftDown(),
                         boxVisible ? 1 : 0};
    // A typing frame changes only when a token was laid out (or the scene moves, or
    // someone else drew): the others are not drawn, nor presented.
    const FrameLook typingLook{static_cast<int32_t>(window_.tokensRevealed()), {}, false, 0};
    // Whether this frame already updated the scene (a frame of only what moved that could
    // not be had).
    bool sceneUpdated = false;
    if (!waiting) {
        if (!typingGate_.needed(host_, typingLook)) return;
        // Over a still scene that nobody drew on since the last typing frame, the new
        // characters are drawn and presented alone.
        LayoutRect typed;
        const bool onlyCharacters = window_.takeChangedRect(typed);
        if (onlyCharacters && typingGate_.onlyCellChanged(host_, typingLook) &&
            redrawCharacters(typed)) {
            typingGate_.drawn(host_, typingLook);
            return;
        }
        // Over a moving scene only what moved is drawn again, and the new characters.
        if (onlyCharacters && typingGate_.onlyCellOrSceneChanged(host_, typingLook)) {
            if (redrawMoved(&typed, false, now, sceneUpdated)) {
                typingGate_.drawn(host_, typingLook);
                return;
            }
        }
    } else {
        if (!waitingGate_.needed(host_, look)) return;
        // When only the icon's cell changed, only the icon is drawn and presented.
        if (waitingGate_.onlyCellChanged(host_, look) && redrawWaitIcon(now)) {
            waitingGate_.drawn(host_, look);
            return;
        }
        // Over a moving scene only what moved is drawn again, and the icon; not when the
        // buttons were drawn (over the icon and the scene).
        if (iconUnderlay_.valid() && waitingGate_.onlyCellOrSceneChanged(host_, look)) {
            if (redrawMoved(nullptr, true, now, sceneUpdated)) {
                waitingGate_.drawn(host_, look);
                return;
            }
        }
    }

    if (!sceneUpdated) host_.transitions().updateScene();
    paintFront(host_, [&](Surface& front) {
        window_.draw(front, false, now);
        if (!waiting) return;
        // What lies under the icon is kept, so that the next cell can be drawn alone.
        const LayoutRect at = window_.waitIconRect();
        iconUnderlay_.keep(front, at.left, at.top, at.right - at.left, at.bottom - at.top);
        window_.drawWaitIcon(front, now);
        if (host_.buttons().draw(front, host_.mouse(), host_.leftDown(), boxVisible))
            iconUnderlay_.forget();
    });
    if (waiting)
        waitingGate_.drawn(host_, look);
    else
        typingGate_.drawn(host_, typingLook);
}

bool MessageDisplay::redrawCharacters(const LayoutRect& typed) {
    FrameBuffers& frames = host_.frames();
    const Surface& scene = frames.scene;
    Surface& front = frames.front;
    if (scene.format() != PixelFormat::Bgr24 || front.format() != PixelFormat::Bgr24 ||
        scene.width() != front.width() || scene.height() != front.height())
        return false;
    const int32_t left = std::clamp(typed.left, 0, front.width());
    const int32_t right = std::clamp(typed.right, left, front.width());
    const int32_t top = std::clamp(typed.top, 0, front.height());
    const int32_t bottom = std::clamp(typed.bottom, top, front.height());
    if (left == right || top == bottom) return true; // nothing visible was drawn
    // The front buffer holds the scene with the window over it: the scene is put back
    // under the characters and the window's part drawn over it, as a whole frame has it.
    paintFrontRect(host_, left, top, right - left, bottom - top, [&](Surface& surface) {
        const auto rowBytes = static_cast<size_t>(right - left) * 3;
        for (int32_t y = top; y < bottom; ++y)
            std::memcpy(surface.row(y) + static_cast<size_t>(left) * 3,
                        scene.row(y) + static_cast<size_t>(left) * 3, rowBytes);
        window_.drawRect(surface, {left, top, right, bottom});
    });
    return true;
}

bool MessageDisplay::redrawMoved(const LayoutRect* typed, bool icon, uint32_t now,
                                 bool& sceneUpdated) {
    FrameBuffers& frames = host_.frames();
    Surface& front = frames.front;
    const uint64_t shown = frames.frontVersion;
    if (!restoreMovedUnderWindow(host_, &window_, moved_, sceneUpdated)) return false;
    const auto redraw = [&](const LayoutRect& r) {
        const platform::FrameRect area =
            platform::clipToFrame({r.left, r.top, static_cast<int32_t>(int64_t{r.right} - r.left),
                                   static_cast<int32_t>(int64_t{r.bottom} - r.top)},
                                  front.width(), front.height());
        if (area.width == 0 || area.height == 0) return false;
        restoreUnderWindow(host_, &window_, area);
        moved_.push_back(area);
        return true;
    };
    if (typed) redraw(*typed);
    if (icon) {
        // The icon is small: it is drawn anew whether its cell changed or the scene moved
        // under it or neither.
        const LayoutRect at = window_.waitIconRect();
        redraw(at);
        iconUnderlay_.keep(front, at.left, at.top, at.right - at.left, at.bottom - at.top);
        window_.drawWaitIcon(front, now);
    }
    frames.frontChanged();
    host_.presentRects(shown, moved_);
    return true;
}

bool MessageDisplay::redrawWaitIcon(uint32_t now) {
    const SavedArea& under = iconUnderlay_;
    if (!under.valid()) return false;
    paintFrontRect(host_, under.left(), under.top(), under.width(), under.height(),
                   [&](Surface& front) {
                       under.restore(front);
                       window_.drawWaitIcon(front, now);
                   });
    return true;
}

} // namespace velmira
