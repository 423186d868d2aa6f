// How the window draws the enlarged frame; a header of its own so that the program's
// entry can name it without SDL's headers.
#pragma once

#include <cstdint>

namespace velmira::platform {

// Auto is sharp (nearest neighbour) where the frame is shown a whole number of times its
// size and smooth (linear filtering) in between; Sharp and Smooth hold at every size.
enum class ScaleFilter : uint8_t { Auto, Sharp, Smooth };

} // namespace velmira::platform
