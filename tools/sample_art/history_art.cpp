#include "tools/sample_art/history_art.h"

namespace sample_art {
namespace {

constexpr int k = 4; // drawn four times as large, then reduced
constexpr int kRowW = 780, kRowH = 75, kBarW = 20, kArrow = 20, kHandleH = 60;
const Colour kInk{226, 196, 130}, kInkHover{255, 232, 170}, kInkPressed{200, 170, 110};

const Colour& inkOf(ButtonState state) {
    return state == ButtonState::Hover     ? kInkHover
           : state == ButtonState::Pressed ? kInkPressed
                                           : kInk;
}

// A row (780 x 75; normal, hover and pressed frames stacked). A row without a voice is a
// disabled button, which three frames draw in the normal one; so the normal frame is only
// a faint rule under the row, and the mouse over a row with a voice lights a band along it
// with a speaker mark at the left. The engine finds the button under the mouse by the
// normal frame's alpha, so that frame covers the whole row, if all but invisibly (alpha 1):
// a row is clicked, hovered and reached with the arrows anywhere on it, not on its rule
// alone.
Canvas rowButton() {
    Canvas big(kRowW * k, 3 * kRowH * k);
    for (ButtonState state : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
        const int frame = static_cast<int>(state);
        const double oy = frame * kRowH * k;
        const Colour ink = inkOf(state);
        if (state == ButtonState::Normal) {
            big.rect(0, int(oy), kRowW * k, int(oy) + kRowH * k, Colour{16, 18, 40, 1});
            big.rect(20 * k, int(oy) + (kRowH - 2) * k, (kRowW - 20) * k, int(oy) + (kRowH - 1) * k,
                     Colour{kGold.r, kGold.g, kGold.b, 50});
            continue;
        }
        auto band = [=](double x, double y) {
            return roundedRectDistance(x, y, 4 * k, oy + 4 * k, (kRowW - 4) * k,
                                       oy + (kRowH - 4) * k, 8 * k);
        };
        const Colour fill =
            state == ButtonState::Hover ? Colour{60, 70, 124, 90} : Colour{16, 18, 40, 130};
        fillShape(big, 0, int(oy), kRowW * k, int(oy) + kRowH * k, band, fill);
        fillShape(big, 0, int(oy), kRowW * k, int(oy) + kRowH * k, outline(band, 1.2 * k),
                  Colour{ink.r, ink.g, ink.b, 160});
        // The speaker: a box and a cone, two arcs of sound before it.
        const double sx = 22 * k, sy = oy + 52 * k;
        big.rect(int(sx), int(sy - 3 * k), int(sx + 5 * k), int(sy + 3 * k), ink);
        big.polygon({{sx + 4 * k, sy - 3 * k},
                     {sx + 11 * k, sy - 8 * k},
                     {sx + 11 * k, sy + 8 * k},
                     {sx + 4 * k, sy + 3 * k}},
                    ink);
        for (double r : {5.0, 9.0}) {
            auto arc = [=](double x, double y) {
                const double d = std::abs(std::hypot(x - (sx + 12 * k), y - sy) - r * k) - 0.8 * k;
                return x < sx + 13 * k ? std::max(d, sx + 13 * k - x) : d;
            };
            fillShape(big, int(sx), int(sy - 11 * k), int(sx + 24 * k), int(sy + 11 * k), arc, ink);
        }
    }
    return reduce(big, k);
}

// The bar (20 x 600): a dark track with gold edges between the arrows.
Canvas bar() {
    Canvas c(kBarW, 600);
    c.verticalGradient(0, 600, Colour{16, 18, 40, 200}, Colour{26, 30, 62, 200});
    c.rect(0, 0, 1, 600, kGold);
    c.rect(kBarW - 1, 0, kBarW, 600, kGold);
    for (int y = 30; y < 570; y += 50)
        c.rect(8, y, 12, y + 1, Colour{kGold.r, kGold.g, kGold.b, 90});
    return c;
}

// The handle (20 x 60): a gold pill with three grip lines.
Canvas handle() {
    Canvas big(kBarW * k, kHandleH * k);
    auto pill = [](double x, double y) {
        return roundedRectDistance(x, y, 2 * k, 1 * k, 18 * k, 59 * k, 7 * k);
    };
    fillShape(big, 0, 0, kBarW * k, kHandleH * k, pill, [](int, int y) {
        return lerp(Colour{246, 222, 160}, Colour{180, 140, 70}, y / 240.0);
    });
    for (int i = -1; i <= 1; ++i)
        big.line(6 * k, (30 + 6 * i) * k, 14 * k, (30 + 6 * i) * k, 1.2 * k, Colour{90, 64, 30});
    return reduce(big, k);
}

// An arrow button (20 x 20; normal, hover and pressed frames stacked).
Canvas arrow(bool up) {
    Canvas big(kArrow * k, 3 * kArrow * k);
    for (ButtonState state : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
        const int frame = static_cast<int>(state);
        const double oy = frame * kArrow * k;
        auto box = [=](double x, double y) {
            return roundedRectDistance(x, y, 0.5 * k, oy + 0.5 * k, 19.5 * k, oy + 19.5 * k, 4 * k);
        };
        const Colour fill = state == ButtonState::Hover     ? Colour{60, 70, 124, 235}
                            : state == ButtonState::Pressed ? Colour{16, 18, 40, 240}
                                                            : Colour{30, 36, 72, 225};
        fillShape(big, 0, int(oy), kArrow * k, int(oy) + kArrow * k, box, fill);
        fillShape(big, 0, int(oy), kArrow * k, int(oy) + kArrow * k, outline(box, 1.2 * k), kGold);
        const double tip = up ? 5 : 15, base = up ? 14 : 6;
        big.polygon({{10.0 * k, oy + tip * k}, {15.0 * k, oy + base * k}, {5.0 * k, oy + base * k}},
                    inkOf(state));
    }
    return reduce(big, k);
}

} // namespace

std::vector<Picture> historyPictures() {
    std::vector<Picture> pictures;
    pictures.push_back({"sys_log_item.png", rowButton(), Canvas::Kind::Rgba});
    pictures.push_back({"sys_log_bar.png", bar(), Canvas::Kind::Rgba});
    pictures.push_back({"sys_log_handle.png", handle(), Canvas::Kind::Rgba});
    pictures.push_back({"sys_log_icon_up.png", arrow(true), Canvas::Kind::Rgba});
    pictures.push_back({"sys_log_icon_down.png", arrow(false), Canvas::Kind::Rgba});
    return pictures;
}

} // namespace sample_art
