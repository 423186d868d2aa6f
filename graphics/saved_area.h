// The pixels of a rectangle of a BGR picture, kept to be put back: what lies under
// something drawn over a still picture (a wait icon, a turning clock), so that its next
// frame can be drawn alone on what was there, without drawing the whole picture again.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace velmira {

class SavedArea {
  public:
    // Keeps the rectangle, clipped to the surface. False, keeping nothing, unless the
    // surface holds BGR pixels.
    bool keep(const Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height);
    // Puts the kept pixels back on a surface of the size they were kept from; false when
    // nothing is kept or the surface differs.
    bool restore(Surface& surface) const;
    void forget() { valid_ = false; }
    bool valid() const { return valid_; }

    // The rectangle kept (clipped).
    int32_t left() const { return left_; }
    int32_t top() const { return top_; }
    int32_t width() const { return right_ - left_; }
    int32_t height() const { return bottom_ - top_; }

  private:
    size_t rowBytes() const { return static_cast<size_t>(right_ - left_) * 3; }

    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int32_t surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<uint8_t> pixels_;
    bool valid_ = false;
};

} // namespace velmira
