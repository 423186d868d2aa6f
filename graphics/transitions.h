// What the player sees of the scene: once per frame the display loops call updateScene,
// which recomposes a changed scene and cross-fades the front buffer from the previous
// picture to it. Besides that the script starts four blocking effects: shake, flash, and
// a hard- and a soft-edged wipe through a grey rule picture. Times are milliseconds of the
// platform clock; differences survive its wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/frame_buffers.h"
#include "graphics/pixel.h"
#include "graphics/scene_source.h"
#include "platform/clock.h"

namespace velmira {

class ArchiveIndex;

// How the script shows the scene: system screens and demos cross-fade even when the
// player switched screen effects off (and system screens recompose every frame).
enum class SceneMode : uint8_t { Story, System, Demo };

// What the effects need of the engine around them.
class EffectHost {
  public:
    virtual ~EffectHost() = default;
    // One turn of the input pump (game context) at the display's next refresh slot; false
    // once quitting.
    virtual bool pollInput() = 0;
    virtual bool skipping() const = 0;
    // The player's screen-effects preference.
    virtual bool effectsOn() const = 0;
    virtual SceneMode sceneMode() const = 0;
    // Shows the front buffer.
    virtual void present() = 0;
};

class Transitions {
  public:
    static constexpr int32_t kDefaultCrossFadeMs = 500;
    static constexpr int32_t kMaxCrossFadeMs = 60000;

    Transitions(FrameBuffers& frames, SceneSource& scene, platform::Clock& clock, EffectHost& host,
                const ArchiveIndex& archives);

    // The cross-fade variant: the MMX formula (set once at start-up when the processor has
    // MMX and the settings enable it) or the plain one.
    void setMmx(bool on) { mmx_ = on; }

    // Length of the cross-fade of the next recomposition, clamped to 0..60000.
    void setNextCrossFade(int32_t ms);
    // Composes now; the next updateScene shows the new scene without a cross-fade.
    void presentNow();
    // One frame of the automatic transition (does not present).
    void updateScene();
    // When the last updateScene brought the front buffer from version `since` to the scene
    // by copying only the rectangles where the scene moved, those rectangles (perhaps none:
    // a frame of a moving scene where nothing visible moved); otherwise null.
    const std::vector<platform::FrameRect>* frontMovedSince(uint64_t since) const;
    // One frame as updateScene, for a screen that keeps its own picture over the scene on
    // the front buffer and drew it over the scene this class last gave the front buffer
    // (nobody drew on it since). When no cross-fade runs and the scene moved only inside
    // some rectangles since then, the front buffer is left alone and true returns with them
    // in moved (perhaps none): the screen puts the scene back inside each (copying from the
    // scene buffer) and draws its picture there. Otherwise it does what updateScene does
    // and gives false: the front buffer shows the scene, whole or cross-fading.
    bool updateSceneUnder(std::vector<platform::FrameRect>& moved);
    // True when updateScene would only show the scene the front buffer was last given:
    // nothing to recompose, no animation running and no cross-fade in progress. Loops that
    // draw over the scene (the message window) skip frames that would look the same.
    bool sceneSettled() const;

    bool shake(int32_t hAmplitude, int32_t vAmplitude, int32_t hCycle, int32_t vCycle,
               int32_t durationMs);
    bool flash(int32_t count, Rgb colour);
    bool wipe(std::string_view rule, int32_t ms);
    bool softWipe(std::string_view rule, int32_t ms);
    // The `test` command's noise demonstration over "_test.png" (13 s).
    void noiseDemonstration();

    // What tests observe.
    int32_t pendingDuration() const { return pendingDuration_; }
    int32_t currentDuration() const { return currentDuration_; }

  private:
    // The first half of a frame: composes the scene when it changed or moves, and settles
    // the cross-fade's length.
    void composeScene();
    // The second half: the cross-fade's frame, or the scene shown.
    void showFrame();
    // Copies the scene to the front buffer unless it shows it already: only the
    // rectangles that moved when the front buffer holds the scene as it was.
    void showScene();
    // Marks the front buffer as drawn by an effect and presents it.
    void presentFront();
    // The front buffer becomes the scene, shown (how every effect ends).
    void presentScene();
    // How both wipes begin: composes, then loads the rule mask; false when
    // the mask or a frame buffer has no pixels.
    bool prepareWipe(std::string_view rule, OwnedSurface& mask);
    // The frames of a wipe of ms > 0: step(level) draws each one, for levels from 0 to
    // 1024, until quit or skipping; then the final picture is shown.
    template <typename Step> void runWipe(int32_t ms, Step step);

    FrameBuffers& frames_;
    SceneSource& scene_;
    platform::Clock& clock_;
    EffectHost& host_;
    const ArchiveIndex& archives_;
    bool mmx_ = false;
    int32_t pendingDuration_ = -1;
    int32_t currentDuration_ = 0;
    uint32_t fadeStart_ = 0;
    // frames_.frontVersion right after updateScene last copied the scene to the front
    // buffer; frontIsScene_ turns false on every compose.
    uint64_t sceneCopyVersion_ = 0;
    bool frontIsScene_ = false;
    // How the scene differs from what the front buffer was last given of it: wholly
    // (sceneRedrawn_), or only inside the rectangles of sceneMoved_.
    bool sceneRedrawn_ = true;
    std::vector<platform::FrameRect> sceneMoved_;
    // The last copy of only the moved rectangles: from which front version to which.
    std::vector<platform::FrameRect> frontMoved_;
    uint64_t frontMovedFrom_ = 0, frontMovedTo_ = 0;
    bool frontMovedValid_ = false;
    // "_test.png", kept loaded between demonstrations.
    Image testPicture_;
};

// The cross-fade of bytes front := scene at level/256 over previous, level 0..255.
// Plain: (S * l + P * (255 - l)) >> 8. MMX: (S * l + P * (256 - l)) >> 8, saturated.
void crossFadePlain(uint8_t* front, const uint8_t* scene, const uint8_t* previous, size_t bytes,
                    int32_t level);
void crossFadeMmx(uint8_t* front, const uint8_t* scene, const uint8_t* previous, size_t bytes,
                  int32_t level);
// dst byte := (src byte * min(level, 255)) >> 8 (the history darkens the frame so).
void dim(uint8_t* dst, const uint8_t* src, size_t bytes, int32_t level);

// One frame of each wipe over `pixels` Bgr24 pixels, with one rule byte per pixel and the
// wipe's level 0..1024 (a level outside is taken as the nearer end).
// Hard: every pixel whose rule byte is below level >> 2 takes the scene's three bytes; the
// others keep what front shows.
void hardWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* rule, size_t pixels,
                   int32_t level);
// Soft: with a := rule byte - ((level - 512) >> 1), a pixel is the scene's for a < 1, the
// previous picture's for a > 255 and otherwise mix(scene byte, previous byte, a) in each
// byte. front may be scene or previous.
void softWipeFrame(uint8_t* front, const uint8_t* scene, const uint8_t* previous,
                   const uint8_t* rule, size_t pixels, int32_t level);

// The noise demonstration's filters, Bgr24 surfaces of equal size (otherwise nothing);
// random numbers from std::rand.
void rowNoise(Surface& dst, const Surface& src, int32_t amount);
void rowJitter(Surface& dst, const Surface& src, int32_t amount);
void byteNoise(Surface& dst, const Surface& src, int32_t amount);

} // namespace velmira
