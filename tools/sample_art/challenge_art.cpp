#include "tools/sample_art/challenge_art.h"

#include <cmath>

namespace sample_art {
namespace {

constexpr int k = 4; // drawn four times as large, then reduced

// The stopwatch (160 x 160, turned about its centre): a cream dial as large as the circle a
// click must land in (55 pixels), a gold rim with a crown on top, twelve ticks and a red
// hand pointing at the crown, so that the turn can be followed.
Canvas stopwatch() {
    constexpr double cx = 80 * k, cy = 80 * k, radius = 52 * k;
    Canvas big(160 * k, 160 * k);
    // The crown and its stem above the rim.
    big.rect(int(cx - 5 * k), int(cy - radius - 14 * k), int(cx + 5 * k), int(cy - radius + 2 * k),
             Colour{206, 172, 104, 255});
    big.ellipse(cx, cy - radius - 16 * k, 9 * k, 5 * k, Colour{232, 200, 130, 255});
    big.ellipse(cx, cy, radius + 3 * k, radius + 3 * k, Colour{150, 112, 56, 255});
    big.ellipse(cx, cy, radius, radius, Colour{222, 190, 120, 255});
    // The dial: cream, a little warmer towards the rim.
    for (int y = int(cy - radius); y < int(cy + radius); ++y)
        for (int x = int(cx - radius); x < int(cx + radius); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (radius - 5 * k);
            if (d > 1.0) continue;
            big.at(x, y) = lerp(Colour{255, 250, 236}, Colour{246, 226, 188}, d * d);
        }
    for (int i = 0; i < 12; ++i) {
        const double t = i * 2 * kPi / 12, s = std::sin(t), c = std::cos(t);
        const double outer = radius - 9 * k, inner = outer - (i % 3 == 0 ? 10 : 5) * k;
        big.line(cx + inner * s, cy - inner * c, cx + outer * s, cy - outer * c,
                 (i % 3 == 0 ? 3.0 : 1.6) * k, Colour{70, 52, 36, 255});
    }
    // The hand, from a short tail through the centre to just inside the ticks.
    big.line(cx, cy + 10 * k, cx, cy - (radius - 14 * k), 3.2 * k, Colour{200, 40, 36, 255});
    big.polygon({{cx, cy - (radius - 8 * k)},
                 {cx - 5 * k, cy - (radius - 20 * k)},
                 {cx + 5 * k, cy - (radius - 20 * k)}},
                Colour{200, 40, 36, 255});
    big.ellipse(cx, cy, 5 * k, 5 * k, Colour{120, 24, 24, 255});
    big.ellipse(cx, cy, 2.2 * k, 2.2 * k, Colour{250, 220, 160, 255});
    return reduce(big, k);
}

// The glow (170 x 200, drawn at the box's clock seat, its centre on the dial's): a warm
// halo that lightens what lies under it in the Screen blend - brightest in a ring just
// outside the dial, soft towards its edges, nothing in the corners.
Canvas glow() {
    constexpr double cx = 85, cy = 105;
    Canvas c(170, 200);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // A ring around radius 62, falling off to nothing at 84 and at the centre.
            const double ring = std::exp(-std::pow((d - 62.0) / 14.0, 2.0));
            const double core = 0.35 * std::exp(-std::pow(d / 40.0, 2.0));
            const double level = std::clamp(ring + core, 0.0, 1.0) * (d < 84 ? 1.0 : 0.0);
            if (level <= 0.0) continue;
            c.at(x, y) = Colour{255, 214, 140, int(std::lround(230 * level))};
        }
    return c;
}

} // namespace

std::vector<Picture> challengePictures() {
    std::vector<Picture> pictures;
    pictures.push_back({"sys_box_clock_c.png", stopwatch(), Canvas::Kind::Rgba});
    pictures.push_back({"sys_box_flash.png", glow(), Canvas::Kind::Rgba});
    return pictures;
}

} // namespace sample_art
