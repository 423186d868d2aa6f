/*
 * Brings the front frame buffer to the window, at most once per refresh slot and only when its
 * version or the overlay's look changed since the last present. showFrame advances the scene
 * through the transitions, then sends either only the rectangles they report as moved or the whole
 * frame. While an overlay is shown, composed_ keeps the last frame with the overlay drawn over it,
 * so a later frame changed in a few rectangles is copied and presented only there.
 * presentedVersion_ and shownLook_ record what the window shows now.
 */
#include "app/screen.h"

#include "graphics/blitter.h"
#include "resource/preferences.h"

namespace velmira {

Screen::Screen(platform::Window& window, platform::Clock& clock, EventPump& pump,
               const ArchiveIndex& archives, const UserPreferences& preferences, ScreenSize size,
               const platform::MoviePlayer* movie, PictureCache* readAhead, FrameOverlay* overlay,
               std::function<SceneMode()> sceneMode)
    : window_(window), clock_(clock), pump_(pump), preferences_(preferences),
      layers_(archives, clock, size, readAhead),
      transitions_(frames_, layers_, clock, *this, archives), movie_(movie), overlay_(overlay),
      sceneMode_(std::move(sceneMode)) {
    // The size is set in the body, after transitions_ took a reference to frames_; createBuffers
    // allocates at this size later.
    frames_.size = size;
}

bool Screen::createBuffers() {
    return frames_.create(frames_.size);
}

bool Screen::effectsOn() const {
    return preferences_.screenEffects;
}

FrameOverlay::Look Screen::overlayLook() const {
    if (!overlay_) return {};
    return overlay_->lookAt(clock_.now(), pump_.input().playMode());
}

void Screen::present() {
    if (movie_ && movie_->playing()) return;
    const FrameOverlay::Look look = overlayLook();
    // Skips when the window already shows this version with this overlay look; an empty front
    // buffer is never sent.
    if ((frames_.frontVersion == presentedVersion_ && look == shownLook_) || frames_.front.empty())
        return;
    presentedVersion_ = frames_.frontVersion;
    awaitRefreshSlot();
    // With no overlay now and none on the window, the front buffer goes out as it is, with no
    // composed copy.
    if (look.empty() && shownLook_.empty()) {
        window_.present(frames_.front.pixels(),
                        frames_.front.pitch() * frames_.front.bytesPerPixel());
        return;
    }
    presentWithOverlay(look, nullptr);
}

void Screen::showFrame() {
    // Taken before updateScene so the transitions can report what moved since this version.
    const uint64_t before = frames_.frontVersion;
    transitions_.updateScene();
    if (const std::vector<platform::FrameRect>* moved = transitions_.frontMovedSince(before))
        presentRects(before, *moved);
    else
        present();
}

void Screen::presentRects(uint64_t since, std::span<const platform::FrameRect> changed) {
    if (movie_ && movie_->playing()) return;
    // The rectangles are relative to `since`: if the window shows another version (say 4 while
    // since is 5), they do not cover the difference, so the whole frame goes.
    if (presentedVersion_ != since) {
        present();
        return;
    }
    const FrameOverlay::Look look = overlayLook();
    if ((frames_.frontVersion == presentedVersion_ && look == shownLook_) || frames_.front.empty())
        return;
    presentedVersion_ = frames_.frontVersion;
    awaitRefreshSlot();
    if (look.empty() && shownLook_.empty()) {
        window_.presentRects(frames_.front.pixels(),
                             frames_.front.pitch() * frames_.front.bytesPerPixel(), changed);
        return;
    }
    presentWithOverlay(look, &changed);
}

void Screen::presentWithOverlay(const FrameOverlay::Look& look,
                                const std::span<const platform::FrameRect>* changed) {
    const Surface& front = frames_.front;
    const int32_t stride = front.pitch() * front.bytesPerPixel();
    // composed_ holds the previous frame only while an overlay was shown; otherwise it must be
    // rebuilt in full.
    const bool whole = !changed || shownLook_.empty();
    rects_.clear();
    if (changed) {
        rects_.assign(changed->begin(), changed->end());
        // Both the old and the new overlay's rectangles go out, so the old overlay is erased and
        // the new one drawn.
        overlay_->addRects(shownLook_, front.width(), front.height(), rects_);
        overlay_->addRects(look, front.width(), front.height(), rects_);
    }
    shownLook_ = look;
    if (look.empty()) {
        // The overlay went: the front buffer as it is, over the old overlay's rectangles too.
        if (changed)
            window_.presentRects(front.pixels(), stride, rects_);
        else
            window_.present(front.pixels(), stride);
        return;
    }
    if (whole) {
        const bool sized = composed_.width() == frames_.size.width &&
                           composed_.height() == frames_.size.height && !composed_.empty();
        if ((!sized && !composed_.createScreen(PixelFormat::Bgr24, frames_.size)) ||
            !copyFrame(composed_, front, frames_.size)) {
            // No memory for the overlay: the frame without it.
            shownLook_ = {};
            window_.present(front.pixels(), stride);
            return;
        }
    } else {
        // Outside these rectangles composed_ still matches the window's frame and overlay.
        for (const platform::FrameRect& r : rects_)
            copyRect(composed_, front, r.x, r.y, r.width, r.height, r.x, r.y);
    }
    overlay_->draw(composed_, look);
    const int32_t composedStride = composed_.pitch() * composed_.bytesPerPixel();
    if (changed)
        window_.presentRects(composed_.pixels(), composedStride, rects_);
    else
        window_.present(composed_.pixels(), composedStride);
}

void Screen::refreshOverlay() {
    if (!overlay_ || frames_.frontVersion != presentedVersion_) return;
    if (overlayLook() == shownLook_) return;
    // since equals the presented version and the change list is empty, so only the overlay's
    // rectangles are sent.
    presentRects(presentedVersion_, {});
}

void Screen::awaitRefreshSlot() {
    FramePacer& pacer = pump_.pacer();
    // The rate is read from the window again before every present.
    pacer.setRefreshRate(window_.refreshRate());
    const uint32_t now = clock_.now();
    const uint32_t slot = pacer.nextSlot(now);
    if (!platform::reached(now, slot)) clock_.sleep(slot - now);
    // Taken after the sleep, so the pacer counts the slot from when the frame actually went out.
    pacer.presented(clock_.now());
}

void Screen::paint() {
    // Resets the version so that present does not take the front buffer as already shown.
    presentedVersion_ = ~uint64_t{0};
    present();
}

} // namespace velmira
