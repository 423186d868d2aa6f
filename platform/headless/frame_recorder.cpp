/*
 * Keeps the headless window's state and last frame, logging each change and, where a window
 * manager would answer, pushing Activate, Expose, Minimise, Restore or Deactivate events onto the
 * timeline queue. Most calls do nothing or fail until create() has made a window. present() copies
 * a whole Bgr24 frame into frame_ and presentRects() only the changed rectangles; both advance the
 * virtual clock by kFrameMs, while showMovieFrame() copies without time or counts. writeShot()
 * encodes frame_ as a PNG.
 */
#include "platform/headless/frame_recorder.h"

#include <algorithm>
#include <cstring>

#include "platform/headless/png_writer.h"
#include "platform/headless/run_log.h"
#include "platform/headless/timeline_queue.h"
#include "platform/headless/virtual_clock.h"

namespace velmira::platform {

bool FrameRecorder::create(int32_t width, int32_t height) {
    // A second create while a window exists fails; kMaxSide bounds the frame buffer at 16384 *
    // 16384 * 3 bytes.
    if (exists_ || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    // All zeros, so a shot taken before the first present is black.
    frame_.assign(static_cast<size_t>(width) * height * 3, 0);
    exists_ = true;
    framesPresented_ = 0;
    wholeFramesPresented_ = 0;
    pixelsPresented_ = 0;
    repaints_ = 0;
    minimised_ = false;
    fullScreen_ = false;
    cursorVisible_ = true;
    iconName_.clear();
    log_.write("window created, " + std::to_string(width) + " x " + std::to_string(height));
    return true;
}

void FrameRecorder::show() {
    // A window already visible gets no repeated Activate and Expose.
    if (!exists_ || (shown_ && !minimised_)) return;
    shown_ = true;
    minimised_ = false;
    log_.write("window shown");
    events_.push(Event{EventType::Activate});
    events_.push(Event{EventType::Expose});
}

void FrameRecorder::hide() {
    if (!exists_ || !shown_) return;
    shown_ = false;
    log_.write("window hidden");
    events_.push(Event{EventType::Deactivate});
}

void FrameRecorder::minimise() {
    // shown_ stays as it was, so visible() turns false through minimised_ alone.
    if (!exists_ || minimised_) return;
    minimised_ = true;
    log_.write("window minimised");
    events_.push(Event{EventType::Minimise});
    events_.push(Event{EventType::Deactivate});
}

void FrameRecorder::restore() {
    // Restores a hidden window as well as a minimised one; a visible one is left alone.
    if (!exists_ || (shown_ && !minimised_)) return;
    shown_ = true;
    minimised_ = false;
    log_.write("window restored");
    events_.push(Event{EventType::Restore});
    events_.push(Event{EventType::Activate});
    events_.push(Event{EventType::Expose});
}

bool FrameRecorder::setFullScreen(bool on) {
    if (!exists_) return false;
    // Succeeds without a change too; only real changes reach the log.
    if (fullScreen_ != on) {
        fullScreen_ = on;
        log_.write(on ? "full screen" : "window mode");
    }
    return true;
}

void FrameRecorder::setCursorVisible(bool visible) {
    if (!exists_ || cursorVisible_ == visible) return;
    cursorVisible_ = visible;
    log_.write(visible ? "cursor shown" : "cursor hidden");
}

void FrameRecorder::setIcon(std::span<const IconImage> sizes) {
    if (!exists_) return;
    std::string name;
    std::vector<int32_t> widths;
    for (const IconImage& icon : sizes) {
        // Images that are not whole give neither the name nor a size; the sizes are replaced on
        // every call, but only a new name is logged.
        if (!icon.whole()) continue;
        if (name.empty()) name = icon.name;
        widths.push_back(icon.width);
    }
    iconSizes_ = std::move(widths);
    if (iconName_ == name) return;
    iconName_ = std::move(name);
    log_.write("icon " + iconName_);
}

void FrameRecorder::holdScreenSaver(std::string_view why) {
    // An empty why releases the hold; this works with no window.
    if (screenSaverHeldFor_ == why) return;
    screenSaverHeldFor_ = why;
    log_.write(why.empty() ? "screen saver free" : "screen saver held: " + screenSaverHeldFor_);
}

void FrameRecorder::moveMouse(int32_t x, int32_t y) {
    if (!exists_) return;
    // With width 640, x = 700 becomes 639 and x = -5 becomes 0.
    events_.push(mouseEvent(EventType::MouseMove, std::clamp(x, 0, width_ - 1),
                            std::clamp(y, 0, height_ - 1)));
}

bool FrameRecorder::repaint() {
    // Only counts, and only once some frame exists to draw again.
    if (!exists_ || framesPresented_ == 0) return false;
    ++repaints_;
    return true;
}

void FrameRecorder::destroy() {
    if (!exists_) return;
    // frame_, the size and the title are kept, so a later shot still writes the last frame.
    exists_ = false;
    shown_ = false;
    minimised_ = false;
    fullScreen_ = false;
    log_.write("window destroyed");
}

void FrameRecorder::setTitle(std::string_view utf8) {
    if (!exists_ || title_ == utf8) return;
    title_ = utf8;
    log_.write("title \"" + title_ + "\"");
}

bool FrameRecorder::present(const uint8_t* bgr, int32_t stride) {
    // The stride may exceed a row (width 640: row 1920 bytes, stride 2048 accepted), which is why
    // rows are copied one by one.
    const size_t row = static_cast<size_t>(width_) * 3;
    if (!exists_ || bgr == nullptr || stride < 0 || static_cast<size_t>(stride) < row) return false;
    for (int32_t y = 0; y < height_; ++y)
        std::memcpy(frame_.data() + row * y, bgr + static_cast<size_t>(stride) * y, row);
    ++framesPresented_;
    ++wholeFramesPresented_;
    pixelsPresented_ += uint64_t{static_cast<uint32_t>(width_)} * static_cast<uint32_t>(height_);
    clock_.advance(kFrameMs);
    return true;
}

bool FrameRecorder::presentRects(const uint8_t* bgr, int32_t stride,
                                 std::span<const FrameRect> changed) {
    // Before any frame there is nothing to patch, so the first present is always whole and counted
    // as such.
    if (framesPresented_ == 0) return present(bgr, stride);
    const size_t row = static_cast<size_t>(width_) * 3;
    if (!exists_ || bgr == nullptr || stride < 0 || static_cast<size_t>(stride) < row) return false;
    for (const FrameRect& rect : changed) {
        const FrameRect r = clipToFrame(rect, width_, height_);
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            const size_t at = static_cast<size_t>(y) * row + static_cast<size_t>(r.x) * 3;
            std::memcpy(frame_.data() + at, bgr + static_cast<size_t>(stride) * y + r.x * size_t{3},
                        static_cast<size_t>(r.width) * 3);
        }
        // Only the clipped area is counted, not the rectangle as asked.
        pixelsPresented_ +=
            uint64_t{static_cast<uint32_t>(r.width)} * static_cast<uint32_t>(r.height);
    }
    // A partial present never counts among wholeFramesPresented_.
    ++framesPresented_;
    clock_.advance(kFrameMs);
    return true;
}

void FrameRecorder::showMovieFrame(const uint8_t* bgr, int32_t stride) {
    // The stride is checked in whole pixels, and no counter or clock moves.
    if (!exists_ || !bgr || stride / 3 < width_) return;
    const size_t row = static_cast<size_t>(width_) * 3;
    for (int32_t y = 0; y < height_; ++y)
        std::memcpy(frame_.data() + row * y, bgr + static_cast<size_t>(stride) * y, row);
}

bool FrameRecorder::writeShot(const std::string& path) {
    // Before the first present the window shows black, as a real one does.
    std::string error = "there is no window";
    // frame_ is empty only before the first create, hence the default error.
    const bool ok =
        !frame_.empty() && writeBgr24Png(path, width_, height_, frame_.data(), width_ * 3, &error);
    log_.write(ok ? "shot " + path : "shot " + path + " failed: " + error);
    return ok;
}

} // namespace velmira::platform
