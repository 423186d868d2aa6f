// The main window on SDL2: a resizable window whose frames go through an SDL renderer
// (vsync when the driver offers it; the software renderer where there is no accelerated
// one, or where OpenGL itself is drawn by the processor) and one streaming
// texture of blue-green-red bytes at the frame size. Movies have a second streaming
// texture at the frame size, planar YUV 4:2:0, made when the first movie frame comes:
// the renderer converts their colours as it draws.
//
// The window opens `scale` times the frame's size: by default the largest whole number
// whose window fits the usable desktop of its monitor, and a larger scale asked for is
// reduced to it. However the player resizes it, and in full screen (a desktop-sized
// window), the frame is shown as large as fits with its aspect kept, letterboxed on
// black: sharp (nearest neighbour) at whole-number sizes, smoothed (linear) in between,
// unless a filter is chosen. Where no window manager makes windows full screen (a bare
// X server), full screen is the window itself covering its display. High-DPI desktops
// draw at their own pixel density (the renderer's output size). Mouse positions are mapped back
// into frame pixels (toFrame), so the engine never sees the scale or the black border.
#pragma once

#include <string>

#include <SDL.h>

#include "platform/sdl/scale_filter.h"
#include "platform/window.h"

namespace velmira::platform {

enum class VSync : bool { Off, On };

class SdlWindow final : public Window {
  public:
    static constexpr int32_t kMaxScale = 8;
    // How long minimise() waits for the window manager to iconify the window.
    static constexpr Uint32 kMinimiseWaitMs = 300;

    // Room left around the window for the frame a window manager adds (title bar and
    // borders), which is not known before the window is shown.
    static constexpr int32_t kFrameAllowanceX = 16, kFrameAllowanceY = 48;

    // videoReady: SDL's video subsystem started; without it create() fails. scale: 1 to
    // kMaxScale (clamped), or 0: the largest that fits (fittingScale).
    SdlWindow(bool videoReady, VSync vsync, int32_t scale = 1,
              ScaleFilter filter = ScaleFilter::Auto);
    ~SdlWindow() override { destroy(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool create(int32_t width, int32_t height) override;
    void show() override;
    void destroy() override;
    bool exists() const override { return window_ != nullptr; }
    void setTitle(std::string_view utf8) override;
    bool minimised() const override;
    bool present(const uint8_t* bgr, int32_t stride) override;
    // Updates only the rectangle of the streaming texture, then draws it all.
    bool presentRects(const uint8_t* bgr, int32_t stride,
                      std::span<const FrameRect> changed) override;
    // Draws the texture of the last present again: no pixels are copied.
    bool repaint() override;
    // Shows a movie frame: Y, U and V planes (I420) at the frame size. The next present
    // of the engine's frame puts the engine's texture back.
    bool presentPlanar(const uint8_t* const planes[3], const int32_t strides[3]);
    int32_t refreshRate() const override;
    void raise() override;
    bool setFullScreen(bool on) override;
    bool fullScreen() const override { return fullScreen_; }
    void hide() override;
    bool visible() const override;
    void minimise() override;
    void setCursorVisible(bool visible) override;
    // SDL's icon is the size nearest to 32 pixels; on X11 every size goes to the window
    // manager (_NET_WM_ICON).
    void setIcon(std::span<const IconImage> sizes) override;
    // SDL's screen-saver inhibition (the desktop's D-Bus inhibitor, X11's screen-saver
    // extension, Wayland's idle inhibitor) with why as its activity name.
    void holdScreenSaver(std::string_view why) override;
    // Warps the cursor to the middle of that frame pixel; SDL reports a motion event.
    void moveMouse(int32_t x, int32_t y) override;

    // The window is never maximised: a window manager that does it anyway is undone (the
    // engine then goes full screen instead).
    void undoMaximise();
    // A position in window coordinates as a frame pixel; outside the shown frame (the
    // black border of full screen) it is clamped to the frame's edge.
    void toFrame(int32_t& x, int32_t& y) const;
    // A frame pixel (clamped to the frame) as the window position of its middle: the way
    // back of toFrame.
    void fromFrame(int32_t& x, int32_t& y) const;
    // A rectangle of frame pixels as the window's own coordinates (through the scale and
    // the border).
    SDL_Rect toWindow(const FrameRect& r) const;
    // Where the frame goes in an area of the given size (window or renderer output): as
    // large as fits with its aspect kept, centred.
    SDL_Rect frameRect(int32_t areaWidth, int32_t areaHeight) const;
    // The frame size the window was made for (0 without a window).
    int32_t frameWidth() const { return window_ ? width_ : 0; }
    int32_t frameHeight() const { return window_ ? height_ : 0; }
    // The scale the window opened at (after fitting).
    int32_t scale() const { return scale_; }
    // The largest whole number n (1 to kMaxScale, at least 1) for which a window of n
    // times the frame, with the window manager's frame allowance, fits the usable area.
    static int32_t fittingScale(int32_t frameWidth, int32_t frameHeight, int32_t usableWidth,
                                int32_t usableHeight);
    // Whether a frame drawn at that size is smoothed (the filter, or for Auto a size that
    // is not a whole multiple of the frame).
    bool smoothAt(int32_t drawnWidth, int32_t drawnHeight) const;
    SDL_Window* handle() const { return window_; }

  private:
    void draw();
    // Full screen where no window manager would make it: the window itself, without its
    // border, moved and sized to cover its display; off, back where and as large as it
    // was.
    bool coverDisplay(bool on);

    bool videoReady_;
    VSync vsync_;
    int32_t requestedScale_; // 0: the largest that fits
    int32_t scale_ = 1;
    ScaleFilter filter_;
    int32_t width_ = 0, height_ = 0;
    bool fullScreen_ = false;
    bool covering_ = false; // full screen made by coverDisplay
    SDL_Rect windowed_{};   // the window's place and size before it covered the display
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* planarTexture_ = nullptr;
    SDL_Texture* shown_ = nullptr;   // the texture of the last present
    std::string screenSaverHeldFor_; // empty: not held
};

} // namespace velmira::platform
