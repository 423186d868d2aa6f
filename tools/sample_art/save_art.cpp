#include "tools/sample_art/save_art.h"

#include <cmath>
#include <utility>

namespace sample_art {
namespace {

constexpr int k = 4; // drawn four times as large, then reduced
constexpr int kCellW = 104, kCellH = 78, kButtonW = 110, kButtonH = 36;

// What tells the two screens apart: the save screen is drawn in gold, the load screen in a
// pale sea blue, over the same night navy.
struct Palette {
    Colour accent;
    Colour glow;
};
const Palette kSave{kGold, Colour{255, 232, 170, 255}};
const Palette kLoad{Colour{150, 200, 226, 235}, Colour{200, 236, 255, 255}};

// The background (800 x 600): the scene shows dimly through the navy; a title band with the
// screen's mark, a frame around the grid, the description panel with its memo line and the
// protect box at x 148-167, y 553-572.
Canvas background(const Palette& p, bool save) {
    Canvas c(800, 600);
    c.verticalGradient(0, 600, Colour{kNavyTop.r, kNavyTop.g, kNavyTop.b, 232},
                       Colour{kNavyBottom.r, kNavyBottom.g, kNavyBottom.b, 250});
    // The title band and its mark: an arrow into a tray (saving) or out of it (loading).
    c.rect(24, 64, 776, 65, p.accent);
    Canvas big(60 * k, 50 * k);
    const double ax = 30 * k;
    big.rect(8 * k, 36 * k, 52 * k, 40 * k, p.accent);
    big.rect(8 * k, 26 * k, 12 * k, 40 * k, p.accent);
    big.rect(48 * k, 26 * k, 52 * k, 40 * k, p.accent);
    if (save) {
        big.rect(int(ax - 3 * k), 4 * k, int(ax + 3 * k), 22 * k, p.glow);
        big.polygon({{ax - 10 * k, 20.0 * k}, {ax + 10 * k, 20.0 * k}, {ax, 32.0 * k}}, p.glow);
    } else {
        big.rect(int(ax - 3 * k), 14 * k, int(ax + 3 * k), 32 * k, p.glow);
        big.polygon({{ax - 10 * k, 16.0 * k}, {ax + 10 * k, 16.0 * k}, {ax, 4.0 * k}}, p.glow);
    }
    drawOver(c, reduce(big, k), 30, 10);
    for (int i = 0; i < 5; ++i) // a row of fading dots along the band
        c.ellipse(110 + 22 * i, 36, 3, 3, Colour{p.accent.r, p.accent.g, p.accent.b, 200 - 35 * i});

    // The grid's frame: cells from (34, 94) to (768, 420).
    auto frame = [](double x, double y) { return roundedRectDistance(x, y, 24, 84, 776, 436, 10); };
    fillShape(c, 0, 80, 800, 440, frame, Colour{8, 10, 26, 110});
    fillShape(c, 0, 80, 800, 440, outline(frame, 1.5), p.accent);

    // The description panel, the memo line under its third line, the protect box.
    auto panel = [](double x, double y) {
        return roundedRectDistance(x, y, 140, 448, 760, 592, 8);
    };
    fillShape(c, 0, 444, 800, 600, panel, Colour{8, 10, 26, 130});
    fillShape(c, 0, 444, 800, 600, outline(panel, 1.2),
              Colour{p.accent.r, p.accent.g, p.accent.b, 150});
    c.rect(148, 541, 757, 542, Colour{p.accent.r, p.accent.g, p.accent.b, 170});
    c.rect(148, 553, 168, 573, Colour{20, 24, 52, 230});
    for (int i = 0; i < 20; ++i) {
        c.blend(148 + i, 553, p.accent);
        c.blend(148 + i, 572, p.accent);
        c.blend(148, 553 + i, p.accent);
        c.blend(167, 553 + i, p.accent);
    }
    return c;
}

// An empty cell (104 x 78): a dark pane with a dashed edge and a small star in the middle.
Canvas emptySlot(const Palette& p) {
    Canvas c(kCellW, kCellH, Colour{14, 16, 36, 235});
    const Colour dash{p.accent.r, p.accent.g, p.accent.b, 140};
    for (int x = 0; x < kCellW; ++x)
        if (x / 4 % 2 == 0) c.blend(x, 0, dash), c.blend(x, kCellH - 1, dash);
    for (int y = 0; y < kCellH; ++y)
        if (y / 4 % 2 == 0) c.blend(0, y, dash), c.blend(kCellW - 1, y, dash);
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 8 : 3.2, a = -M_PI / 2 + i * M_PI / 5;
        star.push_back({kCellW / 2.0 + r * std::cos(a), kCellH / 2.0 + r * std::sin(a)});
    }
    c.polygon(star, Colour{p.accent.r, p.accent.g, p.accent.b, 90});
    return c;
}

// A button (110 x 36, one frame): a rounded navy plate with a gold or blue edge and its
// sign - a check mark (OK), a cross (delete) or an arrow turning back (back).
enum class Sign { Ok, Delete, Back };
Canvas button(const Palette& p, Sign sign) {
    Canvas big(kButtonW * k, kButtonH * k);
    auto plate = [](double x, double y) {
        return roundedRectDistance(x, y, 1 * k, 1 * k, (kButtonW - 1) * k, (kButtonH - 1) * k,
                                   9 * k);
    };
    fillShape(big, 0, 0, kButtonW * k, kButtonH * k, plate, [](int, int y) {
        return lerp(Colour{44, 52, 104, 240}, Colour{16, 18, 42, 245}, y / double(kButtonH * k));
    });
    fillShape(big, 0, 0, kButtonW * k, kButtonH * k, outline(plate, 1.5 * k), p.accent);
    const double cx = kButtonW / 2.0 * k, cy = kButtonH / 2.0 * k, w = 2.6 * k;
    switch (sign) {
    case Sign::Ok:
        big.line(cx - 10 * k, cy, cx - 3 * k, cy + 8 * k, w, p.glow);
        big.line(cx - 3 * k, cy + 8 * k, cx + 11 * k, cy - 9 * k, w, p.glow);
        break;
    case Sign::Delete:
        big.line(cx - 8 * k, cy - 8 * k, cx + 8 * k, cy + 8 * k, w, p.glow);
        big.line(cx - 8 * k, cy + 8 * k, cx + 8 * k, cy - 8 * k, w, p.glow);
        break;
    case Sign::Back: {
        auto arc = [=](double x, double y) {
            const double d = std::abs(std::hypot(x - cx, y - cy) - 8 * k) - w / 2;
            return x < cx - 1 * k && y < cy ? std::max(d, 1.0 * k) : d; // open at the upper left
        };
        fillShape(big, 0, 0, kButtonW * k, kButtonH * k, arc, p.glow);
        big.polygon(
            {{cx - 14 * k, cy - 8 * k}, {cx - 2 * k, cy - 15 * k}, {cx - 2 * k, cy - 1 * k}},
            p.glow);
        break;
    }
    }
    return reduce(big, k);
}

// The selection cursor (108 x 82, drawn 2 pixels above and left of the cell): a glowing
// frame with corner ticks, clear inside.
Canvas cursor(const Palette& p) {
    const int w = kCellW + 4, h = kCellH + 4;
    Canvas big(w * k, h * k);
    auto box = [=](double x, double y) {
        return roundedRectDistance(x, y, 1.0 * k, 1.0 * k, (w - 1.0) * k, (h - 1.0) * k, 3 * k);
    };
    fillShape(big, 0, 0, w * k, h * k, outline(box, 2.2 * k), p.glow);
    for (auto [x, y] :
         {std::pair{0, 0}, std::pair{w - 10, 0}, std::pair{0, h - 10}, std::pair{w - 10, h - 10}})
        big.rect(x * k, y * k, (x + 10) * k, (y + 10) * k,
                 Colour{p.glow.r, p.glow.g, p.glow.b, 90});
    return reduce(big, k);
}

// The quick-save marker, over slot 0's corner: a gold ribbon with a lightning mark.
Canvas quickMarker() {
    Canvas big(30 * k, 22 * k);
    big.polygon(
        {{0.0, 0.0}, {30.0 * k, 0.0}, {30.0 * k, 22.0 * k}, {15.0 * k, 15.0 * k}, {0.0, 22.0 * k}},
        Colour{180, 120, 40, 240});
    big.polygon({{17.0 * k, 2.0 * k},
                 {9.0 * k, 10.0 * k},
                 {14.0 * k, 10.0 * k},
                 {12.0 * k, 16.0 * k},
                 {21.0 * k, 7.0 * k},
                 {16.0 * k, 7.0 * k}},
                Colour{255, 240, 190, 255});
    return reduce(big, k);
}

} // namespace

std::vector<Picture> savePictures() {
    std::vector<Picture> pictures;
    for (bool save : {true, false}) {
        const Palette& p = save ? kSave : kLoad;
        auto add = [&](const char* saveName, const char* loadName, Canvas canvas) {
            pictures.push_back({save ? saveName : loadName, std::move(canvas), Canvas::Kind::Rgba});
        };
        add("sys_save_base.png", "sys_load_base.png", background(p, save));
        add("sys_save_empty.png", "sys_load_empty.png", emptySlot(p));
        add("sys_save_ok.png", "sys_load_ok.png", button(p, Sign::Ok));
        add("sys_save_del.png", "sys_load_del.png", button(p, Sign::Delete));
        add("sys_save_back.png", "sys_load_back.png", button(p, Sign::Back));
        add("sys_save_cursor.png", "sys_load_cursor.png", cursor(p));
    }
    pictures.push_back({"sys_save_quick.png", quickMarker(), Canvas::Kind::Rgba});
    return pictures;
}

} // namespace sample_art
