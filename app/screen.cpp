#include "app/screen.h"

#include "resource/preferences.h"

namespace velmira {

Screen::Screen(platform::Window& window, platform::Clock& clock, MessagePump& pump,
               const ArchiveIndex& archives, const UserPreferences& preferences, ScreenSize size,
               const platform::MoviePlayer* movie, PictureCache* readAhead)
    : window_(window), clock_(clock), pump_(pump), preferences_(preferences),
      layers_(archives, clock, size, readAhead),
      transitions_(frames_, layers_, clock, *this, archives), movie_(movie) {
    frames_.size = size;
}

bool Screen::createBuffers() {
    return frames_.create(frames_.size);
}

bool Screen::effectsOn() const {
    return preferences_.screenEffects;
}

void Screen::present() {
    if (movie_ && movie_->playing()) return;
    if (frames_.frontVersion == presentedVersion_ || frames_.front.empty()) return;
    presentedVersion_ = frames_.frontVersion;
    awaitRefreshSlot();
    window_.present(frames_.front.pixels(), frames_.front.pitch() * frames_.front.bytesPerPixel());
}

void Screen::presentRects(uint64_t since, std::span<const platform::FrameRect> changed) {
    if (movie_ && movie_->playing()) return;
    if (presentedVersion_ != since) {
        present();
        return;
    }
    if (frames_.frontVersion == presentedVersion_ || frames_.front.empty()) return;
    presentedVersion_ = frames_.frontVersion;
    awaitRefreshSlot();
    window_.presentRects(frames_.front.pixels(),
                         frames_.front.pitch() * frames_.front.bytesPerPixel(), changed);
}

void Screen::awaitRefreshSlot() {
    FramePacer& pacer = pump_.pacer();
    pacer.setRefreshRate(window_.refreshRate());
    const uint32_t now = clock_.now();
    const uint32_t slot = pacer.nextSlot(now);
    if (!platform::reached(now, slot)) clock_.sleep(slot - now);
    pacer.presented(clock_.now());
}

void Screen::paint() {
    presentedVersion_ = ~uint64_t{0};
    present();
}

} // namespace velmira
