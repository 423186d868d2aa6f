// The save and load screens' pictures: for each screen its background (with the memo line
// and the protect box), the empty slot, the OK, delete and back buttons and the selection
// cursor; and the quick-save marker both screens share.
#pragma once

#include <vector>

#include "tools/sample_art/canvas.h"

namespace sample_art {

std::vector<Picture> savePictures();

} // namespace sample_art
