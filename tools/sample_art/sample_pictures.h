// Every picture of the sample game that is drawn rather than written by hand (all but the
// splash picture): backgrounds, characters, overlays, rules, map icons and captions, and
// the complete set of pictures the engine's own screens load.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

// The pictures whose file names (bg_slope.png) `wanted` accepts, drawn in a fixed order;
// the same names give the same pixels on every call.
std::vector<Picture> samplePictures(const std::function<bool(std::string_view)>& wanted);

} // namespace sample_art
