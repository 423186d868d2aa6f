#include "platform/sdl/sdl_window.h"

#include "platform/sdl/x11_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/x11_window_manager.h"

namespace velmira::platform {
namespace {

// Whether the renderer is OpenGL drawn by the processor: Mesa's llvmpipe, softpipe or
// swrast, as in virtual machines, many remote desktops and Xvfb. There SDL's own software
// renderer, putting its frames to the X server through shared memory, costs a fraction
// of the processor time.
bool glDrawsOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(text, software)) return true;
    return false;
}

// The renderer for the window: vsync when asked and the driver offers it. Where the
// accelerated one is OpenGL drawn by the processor, SDL's software renderer instead, with
// its frames shown without OpenGL too, unless the player chose a driver (SDL's own
// SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION settings).
SDL_Renderer* makeRenderer(SDL_Window* window, VSync vsync) {
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync == VSync::On) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && glDrawsOnProcessor(renderer)) {
        SDL_DestroyRenderer(renderer);
        if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = nullptr;
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

} // namespace

SdlWindow::SdlWindow(bool videoReady, VSync vsync, int32_t scale, ScaleFilter filter)
    : videoReady_(videoReady), vsync_(vsync),
      requestedScale_(scale == 0 ? 0 : std::clamp<int32_t>(scale, 1, kMaxScale)), filter_(filter) {}

int32_t SdlWindow::fittingScale(int32_t frameWidth, int32_t frameHeight, int32_t usableWidth,
                                int32_t usableHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) return 1;
    const int64_t roomX = int64_t{usableWidth} - kFrameAllowanceX;
    const int64_t roomY = int64_t{usableHeight} - kFrameAllowanceY;
    const int64_t n = std::min(roomX / frameWidth, roomY / frameHeight);
    return static_cast<int32_t>(std::clamp<int64_t>(n, 1, kMaxScale));
}

bool SdlWindow::smoothAt(int32_t drawnWidth, int32_t drawnHeight) const {
    if (filter_ != ScaleFilter::Auto) return filter_ == ScaleFilter::Smooth;
    if (width_ <= 0 || height_ <= 0) return false;
    return drawnWidth % width_ != 0 || drawnHeight % height_ != 0 ||
           int64_t{drawnWidth} * height_ != int64_t{drawnHeight} * width_;
}

bool SdlWindow::create(int32_t width, int32_t height) {
    if (!videoReady_ || window_ || width <= 0 || height <= 0) return false;

    // The window opens centred on the first monitor, within its usable area (the desktop
    // less its panels).
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsDesktop =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 || SDL_GetDisplayBounds(0, &usable) == 0;
    const int32_t fits = knowsDesktop ? fittingScale(width, height, usable.w, usable.h) : 1;
    scale_ = requestedScale_ == 0 ? fits : requestedScale_;
    if (knowsDesktop && scale_ > fits) {
        std::fprintf(stderr,
                     "velmira: a window at scale %d would not fit the desktop (%d x %d); using "
                     "scale %d\n",
                     static_cast<int>(scale_), usable.w, usable.h, static_cast<int>(fits));
        scale_ = fits;
    }
    if (width > INT32_MAX / scale_ || height > INT32_MAX / scale_) return false;
    const int32_t windowWidth = width * scale_, windowHeight = height * scale_;

    // Centred in the usable area; one smaller than the window puts it at its top left.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (knowsDesktop) {
        x = usable.x + std::max(0, (usable.w - windowWidth) / 2);
        y = usable.y + std::max(0, (usable.h - windowHeight) / 2);
    }
    window_ = SDL_CreateWindow("", x, y, windowWidth, windowHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    // Smaller than half the frame, the text could not be read.
    SDL_SetWindowMinimumSize(window_, std::max(1, width / 2), std::max(1, height / 2));

    renderer_ = makeRenderer(window_, vsync_);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
    if (!texture_) {
        destroy();
        return false;
    }
    width_ = width;
    height_ = height;
    fullScreen_ = covering_ = false;
    // Keys reach the engine directly, never through an input method.
    SDL_StopTextInput();
    // Black until the first frame arrives.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

void SdlWindow::show() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    if (minimised()) SDL_RestoreWindow(window_);
}

void SdlWindow::hide() {
    if (window_) SDL_HideWindow(window_);
}

bool SdlWindow::visible() const {
    if (!window_) return false;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void SdlWindow::minimise() {
    if (!window_) return;
    SDL_MinimizeWindow(window_);
    // The window manager iconifies the window a moment later; until SDL has heard of it,
    // minimised() would still say no. Without a window manager nothing ever happens, and
    // the window simply stays.
    const Uint32 deadline = SDL_GetTicks() + kMinimiseWaitMs;
    while (!minimised() && !SDL_TICKS_PASSED(SDL_GetTicks(), deadline)) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
}

void SdlWindow::destroy() {
    holdScreenSaver("");
    if (texture_) SDL_DestroyTexture(texture_);
    if (planarTexture_) SDL_DestroyTexture(planarTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    planarTexture_ = nullptr;
    shown_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    fullScreen_ = covering_ = false;
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlWindow::setTitle(std::string_view utf8) {
    if (window_) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

bool SdlWindow::minimised() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED);
}

SDL_Rect SdlWindow::frameRect(int32_t areaWidth, int32_t areaHeight) const {
    if (width_ <= 0 || height_ <= 0) return SDL_Rect{0, 0, areaWidth, areaHeight};
    // As large as fits, the aspect kept (64-bit products: no overflow for any frame size).
    int32_t w, h;
    if (int64_t{areaWidth} * height_ <= int64_t{areaHeight} * width_) {
        w = areaWidth;
        h = static_cast<int32_t>(int64_t{areaWidth} * height_ / width_);
    } else {
        h = areaHeight;
        w = static_cast<int32_t>(int64_t{areaHeight} * width_ / height_);
    }
    return SDL_Rect{(areaWidth - w) / 2, (areaHeight - h) / 2, std::max(w, 1), std::max(h, 1)};
}

void SdlWindow::toFrame(int32_t& x, int32_t& y) const {
    if (!window_ || width_ <= 0 || height_ <= 0) return;
    int areaWidth = 0, areaHeight = 0;
    SDL_GetWindowSize(window_, &areaWidth, &areaHeight);
    const SDL_Rect r = frameRect(areaWidth, areaHeight);
    const int64_t fx = int64_t{x - r.x} * width_ / r.w;
    const int64_t fy = int64_t{y - r.y} * height_ / r.h;
    // Left of or above the frame, the division rounds toward zero: clamping still ends
    // at 0.
    x = static_cast<int32_t>(std::clamp<int64_t>(x < r.x ? -1 : fx, 0, width_ - 1));
    y = static_cast<int32_t>(std::clamp<int64_t>(y < r.y ? -1 : fy, 0, height_ - 1));
}

void SdlWindow::fromFrame(int32_t& x, int32_t& y) const {
    if (!window_ || width_ <= 0 || height_ <= 0) return;
    int areaWidth = 0, areaHeight = 0;
    SDL_GetWindowSize(window_, &areaWidth, &areaHeight);
    const SDL_Rect r = frameRect(areaWidth, areaHeight);
    const int64_t fx = std::clamp<int64_t>(x, 0, width_ - 1);
    const int64_t fy = std::clamp<int64_t>(y, 0, height_ - 1);
    // The middle of the pixel's area, so that toFrame gives the same pixel back.
    x = static_cast<int32_t>(r.x + (2 * fx + 1) * r.w / (2 * int64_t{width_}));
    y = static_cast<int32_t>(r.y + (2 * fy + 1) * r.h / (2 * int64_t{height_}));
}

SDL_Rect SdlWindow::toWindow(const FrameRect& f) const {
    if (!window_ || width_ <= 0 || height_ <= 0) return SDL_Rect{f.x, f.y, f.width, f.height};
    int areaWidth = 0, areaHeight = 0;
    SDL_GetWindowSize(window_, &areaWidth, &areaHeight);
    const SDL_Rect r = frameRect(areaWidth, areaHeight);
    const auto x = [&](int64_t v) { return static_cast<int>(r.x + v * r.w / width_); };
    const auto y = [&](int64_t v) { return static_cast<int>(r.y + v * r.h / height_); };
    const int left = x(f.x), top = y(f.y);
    return SDL_Rect{left, top, x(int64_t{f.x} + f.width) - left, y(int64_t{f.y} + f.height) - top};
}

void SdlWindow::moveMouse(int32_t x, int32_t y) {
    if (!window_) return;
    fromFrame(x, y);
    SDL_WarpMouseInWindow(window_, x, y);
}

void SdlWindow::draw() {
    // A minimised or hidden window shows nothing; with vsync the present could block
    // needlessly.
    if (!visible()) return;
    int outWidth = 0, outHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight) != 0) return;
    const SDL_Rect target = frameRect(outWidth, outHeight);
    // The black border around the frame, wherever the aspects differ.
    if (target.w != outWidth || target.h != outHeight) SDL_RenderClear(renderer_);
    SDL_SetTextureScaleMode(shown_, smoothAt(target.w, target.h) ? SDL_ScaleModeLinear
                                                                 : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, shown_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

bool SdlWindow::present(const uint8_t* bgr, int32_t stride) {
    if (!texture_ || !bgr || stride < 0 || stride / 3 < width_) return false;
    // The streaming texture takes any pitch: rows need no padding for any width.
    if (SDL_UpdateTexture(texture_, nullptr, bgr, stride) != 0) return false;
    shown_ = texture_;
    draw();
    return true;
}

bool SdlWindow::presentPlanar(const uint8_t* const planes[3], const int32_t strides[3]) {
    if (!renderer_ || !planes[0] || !planes[1] || !planes[2]) return false;
    if (!planarTexture_)
        planarTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV,
                                           SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!planarTexture_ || SDL_UpdateYUVTexture(planarTexture_, nullptr, planes[0], strides[0],
                                                planes[1], strides[1], planes[2], strides[2]) != 0)
        return false;
    // The engine's texture no longer matches the screen: its next frame is sent whole
    // (presentRects).
    shown_ = planarTexture_;
    draw();
    return true;
}

bool SdlWindow::presentRects(const uint8_t* bgr, int32_t stride,
                             std::span<const FrameRect> changed) {
    // The window shows something else than the engine's texture (nothing yet, or a movie
    // frame): the whole frame goes.
    if (shown_ != texture_) return present(bgr, stride);
    if (!texture_ || !bgr || stride < 0 || stride / 3 < width_) return false;
    for (const FrameRect& rect : changed) {
        const FrameRect r = clipToFrame(rect, width_, height_);
        if (r.width == 0 || r.height == 0) continue;
        const SDL_Rect area{r.x, r.y, r.width, r.height};
        const uint8_t* first =
            bgr + static_cast<size_t>(stride) * r.y + static_cast<size_t>(r.x) * 3;
        if (SDL_UpdateTexture(texture_, &area, first, stride) != 0) return false;
    }
    draw();
    return true;
}

bool SdlWindow::repaint() {
    if (!shown_) return false;
    draw();
    return true;
}

int32_t SdlWindow::refreshRate() const {
    if (!window_) return 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate; // 0 when the display does not say
}

void SdlWindow::raise() {
    if (!window_) return;
    if (minimised()) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

bool SdlWindow::setFullScreen(bool on) {
    if (!window_) return false;
    if (on == fullScreen_) return true;
    if (covering_ || (on && !windowManagerMakesFullScreen(window_))) {
        if (!coverDisplay(on)) return false;
    } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        // Refused: whatever SDL left behind, the window is put back in window mode.
        if (on) SDL_SetWindowFullscreen(window_, 0);
        return false;
    }
    fullScreen_ = on;
    // What the renderer showed was for the old size.
    SDL_RenderClear(renderer_);
    if (shown_) draw();
    return true;
}

bool SdlWindow::coverDisplay(bool on) {
    if (on) {
        const int display = SDL_GetWindowDisplayIndex(window_);
        SDL_Rect bounds;
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    covering_ = on;
    return true;
}

void SdlWindow::setCursorVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::setIcon(std::span<const IconImage> sizes) {
    if (!window_) return;
    const IconImage* nearest = nullptr;
    for (const IconImage& icon : sizes)
        if (icon.whole() && (!nearest || std::abs(icon.width - 32) < std::abs(nearest->width - 32)))
            nearest = &icon;
    if (!nearest) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(nearest->rgba.data()), nearest->width, nearest->height, 32,
        nearest->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    // SDL gives the window manager that one size; it scales it for a task switcher.
    setX11Icons(window_, sizes);
}

void SdlWindow::holdScreenSaver(std::string_view why) {
    if (why == screenSaverHeldFor_) return;
    // A hold for another reason is let go first: the desktop takes the reason with the hold.
    if (!screenSaverHeldFor_.empty()) {
        SDL_EnableScreenSaver();
        resumeX11ScreenSaver(window_);
    }
    screenSaverHeldFor_ = why;
    if (why.empty()) return;
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, screenSaverHeldFor_.c_str());
    SDL_DisableScreenSaver();
}

void SdlWindow::undoMaximise() {
    if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(window_);
}

} // namespace velmira::platform
