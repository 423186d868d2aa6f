#include "graphics/icons.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace velmira {
namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Samples a side of each pixel of the emblem: its edges are the average of 4 x 4 samples.
constexpr int32_t kSamples = 4;

// The emblem at a point of its 32-unit square (the SVG's view box): rings of the diamond
// metric around the centre.
Rgba emblemAt(double u, double v) {
    // Distance from the centre in half units.
    const double d = std::abs(2 * u - 32) + std::abs(2 * v - 32);
    if (d > 31) return {0, 0, 0, 0};
    if (d > 25) return {28, 44, 110, 255};  // dark blue ring
    if (d > 11) return {232, 180, 48, 255}; // gold
    return {252, 236, 170, 255};            // a pale heart
}

platform::IconImage drawEmblem(int32_t size) {
    platform::IconImage icon;
    icon.name = "game";
    icon.width = size;
    icon.height = size;
    icon.rgba.reserve(static_cast<size_t>(size) * size * 4);
    const double unit = 32.0 / size;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Colours summed weighted by their alpha, so that a transparent sample darkens
            // nothing.
            int32_t r = 0, g = 0, b = 0, a = 0;
            for (int32_t sy = 0; sy < kSamples; ++sy)
                for (int32_t sx = 0; sx < kSamples; ++sx) {
                    const Rgba p = emblemAt((x + (sx + 0.5) / kSamples) * unit,
                                            (y + (sy + 0.5) / kSamples) * unit);
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            const auto channel = [a](int32_t sum) {
                return static_cast<uint8_t>(a == 0 ? 0 : (sum + a / 2) / a);
            };
            icon.rgba.insert(icon.rgba.end(), {channel(r), channel(g), channel(b),
                                               static_cast<uint8_t>((a + kSamples * kSamples / 2) /
                                                                    (kSamples * kSamples))});
        }
    return icon;
}

Rgba notePage(int32_t x, int32_t y) {
    constexpr int32_t left = 5, right = 26, top = 2, bottom = 29, fold = 6;
    if (x < left || x > right || y < top || y > bottom) return {0, 0, 0, 0};
    // The folded top right corner.
    const int32_t cornerX = x - (right - fold), cornerY = y - top;
    if (cornerX > 0 && cornerY < fold) {
        if (cornerX > cornerY) return {0, 0, 0, 0};
        if (cornerX == cornerY) return {96, 96, 96, 255};
        return {200, 200, 200, 255};
    }
    if (x == left || x == right || y == bottom || (y == top && x <= right - fold))
        return {96, 96, 96, 255}; // outline
    if (y >= top + 7 && (y - top) % 4 == 3 && x > left + 2 && x < right - 1)
        return {70, 110, 220, 255}; // ruled lines
    return {255, 255, 255, 255};
}

platform::IconImage drawNotePage() {
    platform::IconImage icon;
    icon.name = "notepad";
    icon.width = kIconSize;
    icon.height = kIconSize;
    icon.rgba.reserve(static_cast<size_t>(kIconSize) * kIconSize * 4);
    for (int32_t y = 0; y < kIconSize; ++y)
        for (int32_t x = 0; x < kIconSize; ++x) {
            const Rgba p = notePage(x, y);
            icon.rgba.insert(icon.rgba.end(), {p.r, p.g, p.b, p.a});
        }
    return icon;
}

} // namespace

std::span<const platform::IconImage> gameIcons() {
    static const std::vector<platform::IconImage> icons = [] {
        std::vector<platform::IconImage> all;
        for (int32_t size : kGameIconSizes)
            all.push_back(drawEmblem(size));
        return all;
    }();
    return icons;
}

const platform::IconImage& gameIcon() {
    for (const platform::IconImage& icon : gameIcons())
        if (icon.width == kIconSize) return icon;
    return gameIcons().front();
}

const platform::IconImage& notepadIcon() {
    static const platform::IconImage icon = drawNotePage();
    return icon;
}

} // namespace velmira
