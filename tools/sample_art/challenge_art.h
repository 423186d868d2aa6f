// The click challenge's pictures: the stopwatch dial that turns over the message box's
// clock seat, and the glow beside it that fades as the time runs out.
#pragma once

#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

std::vector<Picture> challengePictures();

} // namespace sample_art
