/*
 * Copies a clipped rectangle of a Bgr24 surface into an owned buffer (keep) and writes it back
 * (restore), which accepts only a Bgr24 surface of the size keep recorded. valid_ links the two:
 * keep clears it first, so a failed keep leaves nothing to restore.
 */
#include "graphics/saved_area.h"

#include <algorithm>
#include <cstring>

namespace velmira {

bool SavedArea::keep(const Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height) {
    valid_ = false;
    if (surface.empty() || surface.format() != PixelFormat::Bgr24) return false;
    // 64-bit ends: no rectangle overflows, however far out it lies.
    const auto clip = [](int64_t v, int32_t limit) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit));
    };
    left_ = clip(x, surface.width());
    // Example: x = 600, width = 100 on a 640-wide surface gives left 600, right 640; a negative
    // width gives right = left, an empty rectangle.
    right_ = std::max(left_, clip(int64_t{x} + width, surface.width()));
    top_ = clip(y, surface.height());
    bottom_ = std::max(top_, clip(int64_t{y} + height, surface.height()));
    surfaceWidth_ = surface.width();
    surfaceHeight_ = surface.height();
    // An empty rectangle keeps zero bytes yet still counts as kept; restore then writes nothing.
    pixels_.resize(rowBytes() * static_cast<size_t>(bottom_ - top_));
    for (int32_t row = top_; row < bottom_; ++row)
        std::memcpy(pixels_.data() + rowBytes() * static_cast<size_t>(row - top_),
                    surface.row(row) + static_cast<size_t>(left_) * 3, rowBytes());
    valid_ = true;
    return true;
}

bool SavedArea::restore(Surface& surface) const {
    if (!valid_ || surface.empty() || surface.format() != PixelFormat::Bgr24 ||
        surface.width() != surfaceWidth_ || surface.height() != surfaceHeight_)
        return false;
    for (int32_t row = top_; row < bottom_; ++row)
        std::memcpy(surface.row(row) + static_cast<size_t>(left_) * 3,
                    pixels_.data() + rowBytes() * static_cast<size_t>(row - top_), rowBytes());
    return true;
}

} // namespace velmira
