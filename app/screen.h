// The screen: the frame buffers, the ten layers and the transitions, and the way frames
// reach the window. The effects wait through the engine's pump; a frame is handed to the
// window only when the front buffer changed since the last one (a paint always shows it),
// so a static scene costs next to nothing while a script waits. At most one frame reaches
// the window per refresh of the display (app/frame_pacer.h): a present that comes sooner
// waits for the next slot, as a renderer synchronised to the display would.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/event_pump.h"
#include "app/frame_overlay.h"
#include "graphics/frame_buffers.h"
#include "graphics/layers.h"
#include "graphics/transitions.h"
#include "platform/platform.h"

namespace velmira {

class ArchiveIndex;
class PictureCache;
struct UserPreferences;

class Screen final : public EffectHost {
  public:
    // movie: the platform's movie player (null: none); while it plays, nothing is
    // presented and the window shows the movie. readAhead: the pictures decoded ahead of
    // the script, for the layers (none: each is decoded when it is loaded). overlay: what
    // the window shows over every frame presented (null: nothing). sceneMode: how the
    // script's display mode shows scene changes now (empty: always as the story does).
    Screen(platform::Window& window, platform::Clock& clock, EventPump& pump,
           const ArchiveIndex& archives, const UserPreferences& preferences, ScreenSize size,
           const platform::MoviePlayer* movie = nullptr, PictureCache* readAhead = nullptr,
           FrameOverlay* overlay = nullptr, std::function<SceneMode()> sceneMode = {});

    // Start-up: the three buffers at the screen size (the first settings reading's).
    bool createBuffers();

    FrameBuffers& frames() { return frames_; }
    const FrameBuffers& frames() const { return frames_; }
    LayerStack& layers() { return layers_; }
    Transitions& transitions() { return transitions_; }
    ScreenSize size() const { return frames_.size; }

    // Update scene, then present: one frame of a waiting loop. A scene that moved only in
    // some rectangles presents only those.
    void showFrame();
    // When the scene next looks different unless an event comes: at every turn while it
    // moves (a cross-fade, an animated layer, a system screen's animation), never while
    // it is still.
    NextDue sceneDue() const {
        const uint32_t now = clock_.now();
        return transitions_.sceneSettled() ? NextDue(now) : NextDue::nextTurn(now);
    }
    // The window needs repainting: the front buffer is shown whatever changed.
    void paint();
    // Presents a front buffer that differs from its version `since` only inside the
    // rectangles: when the window shows that version, only they are copied to it.
    void presentRects(uint64_t since, std::span<const platform::FrameRect> changed);
    // Shows a change of the overlay that no frame brought (a notice's end, a play mode
    // entered or left): only the overlay's rectangles go to the window. Nothing while the
    // front buffer holds a frame not presented yet, which shows the overlay when it is.
    void refreshOverlay();

    // EffectHost
    // An effect shows a new frame with every turn: its turns keep to the refresh slots.
    bool pollInput() override {
        return pump_.pumpAndPollInput(InputContext::Game, NextDue::nextTurn(clock_.now()));
    }
    bool skipping() const override { return pump_.input().isSkipping(); }
    bool effectsOn() const override;
    SceneMode sceneMode() const override { return sceneMode_ ? sceneMode_() : SceneMode::Story; }
    // Nothing while a movie plays: the window is the movie's.
    void present() override;

  private:
    // Waits for the display's next refresh slot; the present that follows takes it.
    void awaitRefreshSlot();
    // What the overlay shows now.
    FrameOverlay::Look overlayLook() const;
    // Hands the front buffer to the window with the overlay's look over it: whole, or (with
    // changed) only the rectangles that changed since the last frame presented, the old
    // overlay's and the new one's.
    void presentWithOverlay(const FrameOverlay::Look& look,
                            const std::span<const platform::FrameRect>* changed);

    platform::Window& window_;
    platform::Clock& clock_;
    EventPump& pump_;
    const UserPreferences& preferences_;
    FrameBuffers frames_;
    LayerStack layers_;
    Transitions transitions_;
    const platform::MoviePlayer* movie_;
    uint64_t presentedVersion_ = ~uint64_t{0};
    FrameOverlay* overlay_;
    std::function<SceneMode()> sceneMode_;
    // The overlay's look on the window, and the front buffer with it drawn over (kept while
    // the window shows an overlay, so that a frame changed in a few rectangles costs those).
    FrameOverlay::Look shownLook_;
    OwnedSurface composed_;
    std::vector<platform::FrameRect> rects_;
};

} // namespace velmira
