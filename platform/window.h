// The main window: one top-level window whose client area is the screen size, showing
// frames of 3 bytes per pixel (blue, green, red).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmira::platform {

// A small picture for the window's icon or the notification-area icon: width x height
// pixels of 4 bytes (red, green, blue, alpha), rows top to bottom without padding. The
// name is what logs and tests know it by (the same at every size of one picture).
struct IconImage {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Not empty, and its pixels are exactly width x height.
    bool whole() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
};

// A rectangle of a frame: (x, y) and width x height pixels.
struct FrameRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The part of a rectangle inside a frame of width x height (empty: width or height 0).
inline FrameRect clipToFrame(const FrameRect& r, int32_t width, int32_t height) {
    const auto clamp = [](int64_t v, int32_t high) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, high));
    };
    const int32_t left = clamp(r.x, width), top = clamp(r.y, height);
    const int32_t right = clamp(int64_t{r.x} + std::max(r.width, 0), width);
    const int32_t bottom = clamp(int64_t{r.y} + std::max(r.height, 0), height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

class Window {
  public:
    virtual ~Window() = default;
    // Client area width x height, centred on the desktop, not resizable, no maximise.
    virtual bool create(int32_t width, int32_t height) = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
    virtual bool exists() const = 0;
    virtual void setTitle(std::string_view utf8) = 0;
    virtual bool minimised() const = 0;
    // Shows a frame of the window's client size; rows top to bottom, stride in bytes, at
    // least a row's width * 3. False (nothing shown) without a window, without pixels or
    // for a shorter stride.
    virtual bool present(const uint8_t* bgr, int32_t stride) = 0;
    // Shows a frame that differs from the one presented last only inside the changed
    // rectangles; bgr and stride are the whole frame's, as for present(). Only the
    // rectangles (clipped to the client area) are copied; a window that shows no frame of
    // its own yet (a new one, or one whose pixels the system dropped) takes the whole one.
    // False as for present().
    virtual bool presentRects(const uint8_t* bgr, int32_t stride,
                              std::span<const FrameRect> changed) = 0;
    // Shows the last presented frame again (after an expose); cheap, nothing is copied.
    // False when no frame was presented since the window was made.
    virtual bool repaint() = 0;
    // The refresh rate in Hz of the display the window is on; 0 when unknown.
    virtual int32_t refreshRate() const { return 0; }
    // Restores (if minimised) and raises the window.
    virtual void raise() = 0;

    // Full screen covers the desktop with the frame shown on black. False when the mode
    // cannot be changed (no window, or the system refused); the window then stays as it
    // was.
    virtual bool setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    // Hides the window entirely (no taskbar entry); show() brings it back.
    virtual void hide() = 0;
    // Shown, and neither hidden nor minimised.
    virtual bool visible() const = 0;
    virtual void minimise() = 0;
    // The mouse cursor over the window.
    virtual void setCursorVisible(bool visible) = 0;
    // Puts the mouse cursor on a point of the client area (frame pixels, as events report
    // them), as keyboard navigation between buttons does. The move is reported as a
    // MouseMove event, as one the player made.
    virtual void moveMouse(int32_t x, int32_t y) = 0;
    // The window's icon: one picture at several sizes, of which the desktop draws the one
    // that fits (16 pixels in a title bar, 48 and more in a task switcher). Pictures that
    // are empty or whose pixels do not match their size are left out.
    virtual void setIcon(std::span<const IconImage> sizes) = 0;
    // Holds the screen saver (and the display's power saving) off while the player
    // watches without touching anything; why (UTF-8, "Playing a movie") is what the
    // desktop lists as the reason. Empty: the screen saver may start again, as it may
    // whenever nothing holds it.
    virtual void holdScreenSaver(std::string_view why) = 0;
};

} // namespace velmira::platform
