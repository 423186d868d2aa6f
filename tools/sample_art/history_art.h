// The history screen's pictures: the row button with its voice mark, the scroll bar, its
// handle and the two arrows.
#pragma once

#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

std::vector<Picture> historyPictures();

} // namespace sample_art
