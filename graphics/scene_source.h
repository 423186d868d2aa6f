// What the transitions need of the scene they show: whether it changed, how to draw it,
// and whether it animates by itself. The layer stack is the scene of the engine.
#pragma once

#include <vector>

#include "graphics/surface.h"
#include "platform/window.h"

namespace velmira {

class SceneSource {
  public:
    virtual ~SceneSource() = default;
    // True after any change since the last compose (and at start-up).
    virtual bool needsRecomposition() const = 0;
    // Draws the whole scene into the screen-sized Bgr24 surface and clears the flag.
    virtual void compose(Surface& scene) = 0;
    // Brings the scene last composed into this surface up to date when only time moved it
    // (nothing changed since, no picture to load): redraws only the rectangles that look
    // different and appends them to changed (none: it looks the same), giving true. False
    // when it cannot tell, with nothing drawn: compose draws it whole then.
    virtual bool composeMoved(Surface& scene, std::vector<platform::FrameRect>& changed) {
        (void)scene;
        (void)changed;
        return false;
    }
    // True when the bottom layer is an animation, which must be recomposed every frame.
    virtual bool animatedBackground() const = 0;
};

} // namespace velmira
