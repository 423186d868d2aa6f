// Draws the sample game's pictures: backgrounds, two characters with faces, overlays for
// the blend modes, the lighthouse beam of the animated night scene, two wipe rules, the
// message window's box pictures, clock faces and hands, wait icon and settings button, the
// text choices' button and the lamp room's icons with their captions; the history screen's
// pictures come from history_art.cpp, the save and load screens' from save_art.cpp and the
// click challenge's from challenge_art.cpp, over the shared canvas.h. All of them are made
// here from shapes and gradients, the captions' words with the engine's own text writer
// over the IPA fonts, so the game carries no borrowed art. make_sample_art writes them all
// for the build; velmira-tool new draws a new game's share of them.
#include "tools/sample_art/sample_pictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "platform/encoding.h"
#include "platform/fonts/freetype_fonts.h"
#include "text/glyph_renderer.h"
#include "text/text_writer.h"
#include "tools/sample_art/canvas.h"
#include "tools/sample_art/challenge_art.h"
#include "tools/sample_art/history_art.h"
#include "tools/sample_art/save_art.h"

namespace {

using namespace sample_art;

// The evening sky and the sea below the horizon.
void duskSky(Canvas& c, int horizon, double sunX) {
    c.verticalGradient(0, horizon * 2 / 3, {52, 40, 96}, {196, 92, 104});
    c.verticalGradient(horizon * 2 / 3, horizon, {196, 92, 104}, {250, 170, 90});
    c.verticalGradient(horizon, kH, {70, 60, 110}, {24, 30, 70});
    c.ellipse(sunX, horizon - 6, 34, 34, {255, 214, 140});
    for (int i = 0; i < 14; ++i) {
        const int y = horizon + 6 + i * 7;
        const double half = 60 - i * 3.5;
        c.rect(int(sunX - half), y, int(sunX + half), y + 2, {255, 190, 120, 150 - i * 9});
    }
}

Canvas slope() {
    Canvas c(kW, kH);
    duskSky(c, 330, 560);
    c.polygon({{0, 600}, {0, 430}, {300, 470}, {800, 360}, {800, 600}}, {70, 86, 60});
    c.polygon({{0, 600}, {0, 520}, {420, 500}, {800, 430}, {800, 600}}, {48, 62, 44});
    c.polygon({{300, 600}, {380, 505}, {420, 500}, {470, 600}}, {150, 128, 96});
    for (int i = 0; i < 40; ++i) {
        const int x = (i * 97) % 800, y = 450 + (i * 53) % 140;
        c.line(x, y, x + 3, y - 14, 2, {90, 120, 70});
    }
    return c;
}

void lighthouseTower(Canvas& c, double baseX, double baseY, double height, Colour body) {
    const double bottomHalf = height * 0.16, topHalf = height * 0.1;
    c.polygon({{baseX - bottomHalf, baseY},
               {baseX - topHalf, baseY - height},
               {baseX + topHalf, baseY - height},
               {baseX + bottomHalf, baseY}},
              body);
    for (int band = 1; band <= 2; ++band) {
        const double y0 = baseY - height * (band * 0.33), y1 = y0 + height * 0.1;
        const double h0 = bottomHalf + (topHalf - bottomHalf) * (baseY - y0) / height;
        const double h1 = bottomHalf + (topHalf - bottomHalf) * (baseY - y1) / height;
        c.polygon({{baseX - h1, y1}, {baseX - h0, y0}, {baseX + h0, y0}, {baseX + h1, y1}},
                  {186, 56, 52});
    }
    const double top = baseY - height;
    c.rect(int(baseX - topHalf - 8), int(top - 6), int(baseX + topHalf + 8), int(top),
           {40, 40, 48});
    c.rect(int(baseX - topHalf + 4), int(top - 40), int(baseX + topHalf - 4), int(top - 6),
           {230, 220, 170});
    c.polygon({{baseX - topHalf - 6, top - 40}, {baseX, top - 66}, {baseX + topHalf + 6, top - 40}},
              {40, 40, 48});
}

Canvas lighthouse() {
    Canvas c(kW, kH);
    duskSky(c, 330, 300);
    c.polygon({{0, 600}, {0, 470}, {380, 420}, {800, 400}, {800, 600}}, {62, 80, 56});
    lighthouseTower(c, 600, 430, 300, {240, 238, 230});
    c.rect(520, 424, 700, 436, {90, 90, 96});
    return c;
}

Canvas stairs() {
    Canvas c(kW, kH, {46, 42, 50});
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 14; ++col) {
            const int x = col * 64 - (row % 2) * 32, y = row * 22;
            const int shade = 54 + ((row * 7 + col * 13) % 5) * 5;
            c.rect(x + 2, y + 2, x + 62, y + 20, {shade, shade - 4, shade + 6});
        }
    c.rect(340, 80, 460, 260, {30, 26, 30});
    c.verticalGradient(90, 250, {250, 160, 90}, {200, 90, 90});
    for (int i = 0; i < 9; ++i) {
        const double y = 560 - i * 56, x = 120 + i * 58;
        c.polygon({{x, y}, {x + 150, y - 20}, {x + 150, y}, {x, y + 22}}, {118, 104, 92});
        c.polygon({{x, y + 22}, {x + 150, y}, {x + 150, y + 10}, {x, y + 34}}, {70, 60, 56});
    }
    c.rect(0, 0, 800, 600, {20, 10, 30, 60});
    return c;
}

Canvas top() {
    Canvas c(kW, kH);
    duskSky(c, 360, 400);
    c.rect(0, 0, 800, 40, {38, 34, 40});
    c.rect(0, 560, 800, 600, {38, 34, 40});
    for (int x : {0, 262, 526, 780})
        c.rect(x, 0, x + 20, 600, {38, 34, 40});
    c.rect(0, 470, 800, 486, {70, 64, 70});
    return c;
}

Canvas night() {
    Canvas c(kW, kH);
    c.verticalGradient(0, 380, {8, 12, 36}, {30, 40, 80});
    c.verticalGradient(380, 600, {16, 24, 56}, {6, 10, 28});
    for (int i = 0; i < 90; ++i) {
        const int x = (i * 181) % 800, y = (i * 67) % 340;
        const int b = 150 + (i * 37) % 100;
        c.ellipse(x, y, 1.2, 1.2, {b, b, 255});
    }
    c.polygon({{560, 600}, {590, 430}, {800, 410}, {800, 600}}, {12, 16, 22});
    lighthouseTower(c, 690, 420, 250, {60, 64, 80});
    return c;
}

// The lamp's beam: a wedge of warm light that fades toward its far end.
Canvas beam() {
    Canvas c(500, 200);
    for (int x = 0; x < 500; ++x) {
        const double t = 1.0 - x / 499.0; // the lamp is at the right end
        const double half = 12 + t * 88;
        for (int y = 0; y < 200; ++y) {
            const double d = std::abs(y - 100.0) / half;
            if (d >= 1) continue;
            const int a = static_cast<int>(170 * (1 - t * 0.8) * (1 - d * d));
            c.blend(x, y, {255, 236, 170, a});
        }
    }
    return c;
}

Canvas keeperBody() {
    Canvas c(260, 470);
    c.polygon({{40, 470}, {70, 170}, {190, 170}, {220, 470}}, {40, 52, 86});
    c.polygon({{118, 170}, {142, 170}, {150, 470}, {110, 470}}, {30, 38, 64});
    for (int i = 0; i < 4; ++i)
        c.ellipse(150, 220 + i * 60, 5, 5, {210, 180, 90});
    c.ellipse(130, 110, 58, 64, {232, 196, 168});
    c.polygon({{80, 120}, {180, 120}, {170, 190}, {130, 230}, {90, 190}}, {236, 236, 240});
    c.polygon({{64, 76}, {196, 76}, {186, 42}, {74, 42}}, {28, 34, 60});
    c.rect(56, 72, 204, 84, {22, 26, 48});
    c.rect(60, 300, 80, 360, {232, 196, 168});
    return c;
}

// Eyes and mouth of the keeper: open and calm, or smiling with closed eyes.
Canvas keeperFace(bool smile) {
    Canvas c(90, 60);
    for (int side : {0, 1}) {
        const double x = 22 + side * 46;
        if (smile) {
            c.line(x - 9, 20, x, 14, 3, {50, 40, 40});
            c.line(x, 14, x + 9, 20, 3, {50, 40, 40});
        } else {
            c.ellipse(x, 18, 6, 6, {250, 250, 250});
            c.ellipse(x, 18, 3, 3, {50, 40, 40});
        }
        c.line(x - 10, 4, x + 10, 6 - side * 4, 3, {200, 200, 205});
    }
    if (smile) {
        c.line(33, 44, 45, 50, 3, {140, 60, 60});
        c.line(45, 50, 57, 44, 3, {140, 60, 60});
    } else {
        c.line(36, 47, 54, 47, 3, {140, 60, 60});
    }
    return c;
}

Canvas catBody() {
    Canvas c(160, 140);
    c.ellipse(80, 100, 52, 40, {26, 24, 30});
    c.ellipse(80, 50, 38, 34, {26, 24, 30});
    c.polygon({{46, 36}, {52, 4}, {72, 24}}, {26, 24, 30});
    c.polygon({{114, 36}, {108, 4}, {88, 24}}, {26, 24, 30});
    c.line(128, 120, 156, 70, 9, {26, 24, 30});
    return c;
}

Canvas catFace(bool open) {
    Canvas c(60, 30);
    for (int side : {0, 1}) {
        const double x = 14 + side * 32;
        if (open) {
            c.ellipse(x, 12, 7, 8, {236, 208, 60});
            c.ellipse(x, 12, 2, 7, {10, 10, 10});
        } else {
            c.line(x - 7, 12, x + 7, 12, 2, {236, 208, 60});
        }
    }
    c.polygon({{26, 22}, {34, 22}, {30, 27}}, {220, 140, 150});
    return c;
}

Canvas sunGlow() {
    Canvas c(kW, kH, {0, 0, 0});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot(x - 300.0, y - 324.0) / 260.0;
            if (d < 1) c.at(x, y) = lerp({150, 90, 30}, {0, 0, 0}, d);
        }
    return c;
}

Canvas haze() {
    Canvas c(kW, kH, {0, 0, 0});
    c.verticalGradient(0, kH, {120, 100, 160}, {20, 20, 40});
    return c;
}

Canvas vignette() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot((x - 400.0) / 400.0, (y - 300.0) / 300.0) / 1.42;
            c.at(x, y) = lerp({255, 255, 255}, {110, 90, 130}, d * d * 1.6);
        }
    return c;
}

Canvas ruleSweep() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int v = std::clamp((x * 230) / kW + (y * 25) / kH, 0, 255);
            c.at(x, y) = {v, v, v};
        }
    return c;
}

Canvas ruleIris() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int v = std::clamp(int(std::hypot(x - 400.0, y - 300.0) * 255 / 500), 0, 255);
            c.at(x, y) = {v, v, v};
        }
    return c;
}

// ---------------------------------------------------------------------------------------
// The message window's pictures. The bottom box is drawn at (0, 400) of the screen; its
// text (white, with a black one-pixel shadow) fills x 80-640, y 70-180 of the box, the
// speaker's name is centred on x = 142 at y 18-42, and for narration the engine clears the
// top-left 300 x 45 pixels, so the name plate lies inside that corner and the panel starts
// below it. The clock box's face is drawn at (630, 0) with its dial centre on (715, 105).

constexpr int kBoxW = 800, kBoxH = 200;
constexpr double kPanelTop = 48, kPanelBottom = 194, kPanelLeft = 14, kPanelRight = 786;
constexpr double kDialX = 715, kDialY = 105;       // the clock's centre on the box
constexpr double kDialPlate = 62;                  // the dark plate under the hands (base box)
constexpr double kRingOuter = 74, kRingInner = 60; // the face's ring

// The translucent panel that holds the text, with its gold border and two faint waves
// along the bottom that end at wavesEnd.
void boxPanel(Canvas& c, double wavesEnd) {
    auto panel = [](double x, double y) {
        return roundedRectDistance(x, y, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 12);
    };
    fillShape(c, 0, 40, kBoxW, kBoxH, panel, [](int, int y) {
        return lerp(kNavyTop, kNavyBottom, (y - kPanelTop) / (kPanelBottom - kPanelTop));
    });
    fillShape(c, 0, 40, kBoxW, kBoxH, outline(panel, 1.6), kGold);
    auto inner = [](double x, double y) {
        return roundedRectDistance(x, y, kPanelLeft + 5, kPanelTop + 5, kPanelRight - 5,
                                   kPanelBottom - 5, 8);
    };
    fillShape(c, 0, 40, kBoxW, kBoxH, outline(inner, 1.0), Colour{255, 255, 255, 30});
    for (int wave = 0; wave < 2; ++wave) {
        const double base = 181 + wave * 5, phase = wave * 1.7;
        const Colour colour = wave == 0 ? Colour{222, 190, 120, 46} : Colour{120, 160, 230, 54};
        auto distance = [base, phase](double x, double y) {
            const double k = 2 * kPi / 90;
            const double yw = base + 2.2 * std::sin(x * k + phase);
            const double slope = 2.2 * k * std::cos(x * k + phase);
            return std::abs(y - yw) / std::sqrt(1 + slope * slope) - 0.7;
        };
        const double start = kPanelLeft + 24;
        auto paint = [=](int x, int) { // fading in and out over 60 pixels at the ends
            Colour e = colour;
            e.a = int(colour.a * std::clamp(std::min(x - start, wavesEnd - x) / 60, 0.0, 1.0));
            return e;
        };
        fillShape(c, int(start), int(base) - 5, int(wavesEnd), int(base) + 5, distance, paint);
    }
}

// The speaker's plate, centred on x = 142 inside the top-left 300 x 45 pixels.
void namePlate(Canvas& c) {
    auto plate = [](double x, double y) { return roundedRectDistance(x, y, 54, 10, 230, 44, 8); };
    fillShape(c, 40, 0, 260, 45, plate, [](int, int y) {
        return lerp({44, 50, 96, 225}, {22, 26, 58, 230}, (y - 10) / 34.0);
    });
    fillShape(c, 40, 0, 260, 45, outline(plate, 1.6), kGold);
    for (double x : {64.0, 220.0}) { // a small diamond at each end
        auto diamond = [x](double px, double py) {
            return (std::abs(px - x) + std::abs(py - 27)) / std::sqrt(2.0) - 2.6;
        };
        fillShape(c, int(x) - 6, 20, int(x) + 6, 35, diamond, kGold);
    }
}

// The round seat of the clock at the right end of the panel: a dark plate on which the
// hands are drawn.
void dialPlate(Canvas& c) {
    auto disc = [](double x, double y) { return std::hypot(x - kDialX, y - kDialY) - kDialPlate; };
    fillShape(c, 640, 30, kBoxW, 180, disc, [](int x, int y) {
        const double d = std::hypot(x - kDialX, y - kDialY) / kDialPlate;
        return lerp({30, 36, 74, 240}, {12, 14, 34, 245}, d);
    });
}

Canvas boxNormal() {
    Canvas c(kBoxW, kBoxH);
    boxPanel(c, kPanelRight - 24);
    namePlate(c);
    return c;
}

// The base of the clock box; the transparent pixels around the seat carry the gold of the
// face's rim, so that the face's soft edge does not darken where it is drawn over them.
Canvas boxBase() {
    Canvas c(kBoxW, kBoxH);
    for (int y = 0; y < kBoxH; ++y)
        for (int x = 620; x < kBoxW; ++x)
            c.at(x, y) = {kGold.r, kGold.g, kGold.b, 0};
    boxPanel(c, kDialX - kRingOuter - 8);
    namePlate(c);
    dialPlate(c);
    return c;
}

// The bezel of a round dial: a gold rim and a thin light line inside it.
void bezel(Canvas& c, double cx, double cy, double outer, double inner) {
    auto ring = [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return std::max(d - outer, inner - d);
    };
    const int x0 = int(cx - outer - 2), x1 = int(cx + outer + 3);
    const int y0 = int(cy - outer - 2), y1 = int(cy + outer + 3);
    fillShape(c, x0, y0, x1, y1, outline(ring, 2.0), Colour{206, 172, 104, 255});
    auto innerLine = [=](double x, double y) { return std::hypot(x - cx, y - cy) - inner; };
    fillShape(c, x0, y0, x1, y1, outline(innerLine, 1.2), Colour{250, 236, 200, 220});
}

// The box without a clock: the seat shows the lighthouse at sunrise instead.
Canvas boxNoClock() {
    Canvas c(kBoxW, kBoxH);
    for (int y = 0; y < kBoxH; ++y)
        for (int x = 620; x < kBoxW; ++x)
            c.at(x, y) = {kGold.r, kGold.g, kGold.b, 0};
    boxPanel(c, kDialX - kRingOuter - 8);
    namePlate(c);
    // The picture inside the seat, drawn four times larger and reduced.
    constexpr int k = 4, r = 66, size = 2 * r;
    Canvas big(size * k, size * k);
    const double cx = size * k / 2.0, rr = r * k;
    const double horizon = cx + 14 * k;
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cx) > rr) continue;
            big.at(x, y) = y < horizon
                               ? lerp({118, 112, 178}, {250, 196, 150}, double(y) / horizon)
                               : lerp({70, 84, 140}, {28, 34, 76}, (y - horizon) / (rr * 0.8));
        }
    Canvas sun(big.width(), big.height());
    sun.ellipse(cx + 26 * k, horizon, 15 * k, 15 * k, {255, 226, 160});
    for (int y = int(horizon); y < sun.height(); ++y) // only the half above the sea
        for (int x = 0; x < sun.width(); ++x)
            sun.at(x, y).a = 0;
    drawOver(big, sun, 0, 0);
    for (int i = 0; i < 5; ++i) { // the sun's glitter on the water
        const double y = horizon + (5 + i * 6) * k, half = (14 - i * 2.5) * k;
        big.rect(int(cx + 26 * k - half), int(y), int(cx + 26 * k + half), int(y + 1.6 * k),
                 {255, 214, 150, 170 - i * 25});
    }
    big.polygon({{cx - 66 * k, horizon + 44 * k},
                 {cx - 56 * k, horizon + 9 * k},
                 {cx - 40 * k, horizon + 4 * k},
                 {cx - 6 * k, horizon + 5 * k},
                 {cx + 8 * k, horizon + 16 * k},
                 {cx + 14 * k, horizon + 44 * k}},
                {36, 38, 52});
    Canvas tower(big.width(), big.height());
    lighthouseTower(tower, cx - 24 * k, horizon + 6 * k, 42 * k, {244, 240, 232});
    drawOver(big, tower, 0, 0);
    for (int y = 0; y < big.height(); ++y) // keep the seat round
        for (int x = 0; x < big.width(); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cx) > rr) big.at(x, y).a = 0;
    drawOver(c, reduce(big, k), int(kDialX) - r, int(kDialY) - r);
    bezel(c, kDialX, kDialY, r + 1, r - 1);
    return c;
}

enum class Hour { Dusk, Night, Dawn };

// One of the clock's faces (170 x 200, dial centre (85, 105)): a tinted ring with a badge
// of the hour at its top, sixteen ticks and the hub; the centre is clear so that the hands
// drawn beneath show.
Canvas clockFace(Hour hour) {
    constexpr int k = 4;
    constexpr double cx = 85 * k, cy = 105 * k;
    Canvas big(170 * k, 200 * k);
    Colour top, bottom;
    switch (hour) {
    case Hour::Dusk:
        top = {246, 156, 96}, bottom = {112, 60, 120};
        break;
    case Hour::Night:
        top = {44, 60, 128}, bottom = {12, 16, 44};
        break;
    case Hour::Dawn:
        top = {255, 214, 152}, bottom = {140, 160, 214};
        break;
    }
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > kRingOuter * k || d < kRingInner * k) continue;
            big.at(x, y) = lerp(top, bottom, (y - (cy - kRingOuter * k)) / (2 * kRingOuter * k));
        }
    if (hour == Hour::Night)
        for (int i = 0; i < 22; ++i) { // small stars on the ring
            const double t = i * 2 * kPi / 22 + 0.13, d = (63 + (i * 7) % 9) * k;
            big.ellipse(cx + d * std::sin(t), cy - d * std::cos(t), 0.8 * k, 0.8 * k,
                        {230, 232, 255, 220});
        }
    for (int i = 0; i < 16; ++i) { // ticks just inside the ring
        const double t = i * 2 * kPi / 16, s = std::sin(t), co = std::cos(t);
        const bool major = i % 4 == 0;
        const double r0 = (major ? 48 : 53) * k, r1 = 59 * k;
        big.line(cx + r0 * s, cy - r0 * co, cx + r1 * s, cy - r1 * co, (major ? 3.2 : 1.8) * k,
                 {246, 236, 208, 230});
    }
    // The badge: the sun going down, the moon, or the sun coming up.
    const double bx = cx, by = cy - kRingOuter * k, br = 15 * k;
    Canvas badge(big.width(), big.height());
    const double horizon = by + 4 * k;
    for (int y = int(by - br); y <= int(by + br); ++y)
        for (int x = int(bx - br); x <= int(bx + br); ++x) {
            if (std::hypot(x + 0.5 - bx, y + 0.5 - by) > br) continue;
            Colour sky;
            switch (hour) {
            case Hour::Dusk:
                sky = lerp({150, 70, 120}, {250, 150, 90}, (y - by + br) / (2 * br));
                break;
            case Hour::Night:
                sky = lerp({10, 14, 40}, {34, 46, 100}, (y - by + br) / (2 * br));
                break;
            case Hour::Dawn:
                sky = lerp({160, 180, 236}, {255, 220, 170}, (y - by + br) / (2 * br));
                break;
            }
            if (hour != Hour::Night && y >= horizon) sky = {40, 48, 96};
            badge.at(x, y) = sky;
        }
    if (hour == Hour::Night) {
        badge.ellipse(bx - 1 * k, by, 9 * k, 9 * k, {250, 240, 196});
        badge.ellipse(bx + 3.5 * k, by - 2.5 * k, 8 * k, 8 * k, {18, 24, 60});
        badge.ellipse(bx + 8 * k, by + 6 * k, 1.1 * k, 1.1 * k, {250, 250, 255});
        badge.ellipse(bx + 6 * k, by - 9 * k, 0.9 * k, 0.9 * k, {250, 250, 255});
    } else {
        const double sunY = hour == Hour::Dusk ? horizon + 1 * k : horizon - 1 * k;
        const Colour sun = hour == Hour::Dusk ? Colour{255, 200, 110} : Colour{255, 236, 170};
        if (hour == Hour::Dawn)
            for (int i = -2; i <= 2; ++i) { // rays
                const double t = i * 0.55;
                badge.line(bx + 9 * k * std::sin(t), sunY - 9 * k * std::cos(t),
                           bx + 13 * k * std::sin(t), sunY - 13 * k * std::cos(t), 1.6 * k, sun);
            }
        Canvas disc(big.width(), big.height());
        disc.ellipse(bx, sunY, 6.5 * k, 6.5 * k, sun);
        for (int y = int(horizon); y < disc.height(); ++y) // only the half above the sea
            for (int x = 0; x < disc.width(); ++x)
                disc.at(x, y).a = 0;
        drawOver(badge, disc, 0, 0);
        badge.rect(int(bx - 7 * k), int(horizon + 3 * k), int(bx + 7 * k), int(horizon + 4.2 * k),
                   {sun.r, sun.g, sun.b, 150});
    }
    drawOver(big, badge, 0, 0);
    big.ellipse(cx, cy, 5.5 * k, 5.5 * k, {120, 92, 50});
    big.ellipse(cx, cy, 4 * k, 4 * k, {232, 200, 130});
    Canvas face = reduce(big, k);
    bezel(face, 85, 105, kRingOuter, kRingInner);
    bezel(face, 85, 105 - kRingOuter, 15, 15);
    return face;
}

// A hand (160 x 160, pivot (80, 80)) pointing to 12 o'clock: long and slender, or short
// and broad. The engine turns it about the pivot.
Canvas clockHand(bool longHand) {
    constexpr int k = 4;
    constexpr double cx = 80 * k, cy = 80 * k;
    Canvas big(160 * k, 160 * k);
    const double tip = (longHand ? 50 : 34) * k, tail = (longHand ? 13 : 9) * k;
    const double half = (longHand ? 2.2 : 4.2) * k;
    const Colour edge{40, 30, 20, 200};
    const Colour body = longHand ? Colour{250, 240, 212} : Colour{226, 190, 116};
    auto shape = [&](double grow) {
        return std::vector<std::pair<double, double>>{
            {cx, cy - tip - grow},
            {cx + half + grow, cy - tip * (longHand ? 0.25 : 0.45)},
            {cx + half * 0.8 + grow, cy + tail + grow},
            {cx - half * 0.8 - grow, cy + tail + grow},
            {cx - half - grow, cy - tip * (longHand ? 0.25 : 0.45)}};
    };
    big.polygon(shape(1.2 * k), edge);
    big.polygon(shape(0), body);
    big.ellipse(cx, cy, half + 2.5 * k, half + 2.5 * k, edge);
    big.ellipse(cx, cy, half + 1.5 * k, half + 1.5 * k, body);
    return reduce(big, k);
}

// The wait icon: eight 24 x 24 frames stacked, shown 128 ms each: a small gold arrow that
// bobs down and up.
Canvas promptIcon() {
    constexpr int k = 4;
    Canvas big(24 * k, 192 * k);
    for (int f = 0; f < 8; ++f) {
        const double dy = 3 * std::sin(f * 2 * kPi / 8) * k, top = f * 24 * k + 7 * k + dy;
        const std::vector<std::pair<double, double>> arrow{
            {4.5 * k, top}, {19.5 * k, top}, {12 * k, top + 10 * k}};
        std::vector<std::pair<double, double>> shadow;
        for (auto [x, y] : arrow)
            shadow.push_back({x + 1 * k, y + 1 * k});
        big.polygon(shadow, {0, 0, 0, 160});
        big.polygon(arrow, {250, 214, 130});
        big.polygon({{7 * k, top + 1 * k}, {17 * k, top + 1 * k}, {12 * k, top + 4 * k}},
                    {255, 246, 214});
    }
    return reduce(big, k);
}

// Strokes of the letters of "CONFIG" on a 4 x 6 grid.
using Stroke = std::vector<std::pair<double, double>>;
const std::vector<std::vector<Stroke>> kConfigLetters = {
    {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}},
    {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}},
    {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}},
    {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}},
    {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}},
    {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3}, {2, 3}}},
};

// The settings button (80 x 72: normal, hover and pressed frames of 80 x 24): a gear and
// the word CONFIG on a small plate.
Canvas configButton() {
    constexpr int k = 4;
    Canvas big(80 * k, 72 * k);
    for (ButtonState state : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
        const int frame = static_cast<int>(state);
        const double oy = (frame * 24 + (state == ButtonState::Pressed ? 1 : 0)) * k;
        const Colour fill = state == ButtonState::Hover     ? Colour{60, 70, 124, 235}
                            : state == ButtonState::Pressed ? Colour{16, 18, 40, 240}
                                                            : Colour{30, 36, 72, 225};
        const Colour ink = state == ButtonState::Hover     ? Colour{255, 232, 170}
                           : state == ButtonState::Pressed ? Colour{200, 170, 110}
                                                           : Colour{226, 196, 130};
        Canvas plate(80 * k, 72 * k);
        auto pill = [&](double x, double y) {
            return roundedRectDistance(x, y, 2 * k, oy + 2 * k, 78 * k, oy + 22 * k, 10 * k);
        };
        fillShape(plate, 0, int(oy), 80 * k, int(oy) + 24 * k, pill, fill);
        fillShape(plate, 0, int(oy), 80 * k, int(oy) + 24 * k, outline(pill, 1.4 * k), ink);
        drawOver(big, plate, 0, 0);
        // The gear: eight teeth round a ring.
        const double gx = 14 * k, gy = oy + 12 * k;
        for (int i = 0; i < 8; ++i) {
            const double t = i * kPi / 4;
            big.line(gx + 4 * k * std::sin(t), gy - 4 * k * std::cos(t), gx + 7.5 * k * std::sin(t),
                     gy - 7.5 * k * std::cos(t), 2.6 * k, ink);
        }
        big.ellipse(gx, gy, 5.6 * k, 5.6 * k, ink);
        big.ellipse(gx, gy, 2.4 * k, 2.4 * k, fill);
        // The word, in strokes 1.5 px wide, 6 x 9 px a letter.
        double lx = 25 * k;
        for (const auto& letter : kConfigLetters) {
            for (const Stroke& stroke : letter) {
                for (size_t i = 0; i + 1 < stroke.size(); ++i) {
                    const double x0 = lx + stroke[i].first * 1.5 * k;
                    const double y0 = oy + (7.5 + stroke[i].second * 1.5) * k;
                    const double x1 = lx + stroke[i + 1].first * 1.5 * k;
                    const double y1 = oy + (7.5 + stroke[i + 1].second * 1.5) * k;
                    big.line(x0, y0, x1, y1, 1.5 * k, ink);
                    big.ellipse(x1, y1, 0.75 * k, 0.75 * k, ink); // round joints
                    if (i == 0) big.ellipse(x0, y0, 0.75 * k, 0.75 * k, ink);
                }
            }
            lx += 8.4 * k;
        }
    }
    return reduce(big, k);
}

// ---------------------------------------------------------------------------------------
// The choice menus. A text choice is a button of 600 x 64 (normal, hover and pressed
// frames stacked) at x 100 of the screen, one every 70 pixels from y 160; the engine
// writes its text in white, 26 pixels high, from 20 pixels below the button's top.

Canvas choiceButton() {
    constexpr int k = 4, w = 600, h = 64;
    Canvas big(w * k, 3 * h * k);
    for (ButtonState state : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
        const int frame = static_cast<int>(state);
        const double oy = (frame * h + (state == ButtonState::Pressed ? 1 : 0)) * k;
        auto pill = [=](double x, double y) {
            return roundedRectDistance(x, y, 10 * k, oy + 5 * k, (w - 10) * k, oy + 59 * k, 14 * k);
        };
        const Colour top = state == ButtonState::Hover     ? Colour{58, 66, 128, 232}
                           : state == ButtonState::Pressed ? Colour{14, 16, 40, 240}
                                                           : Colour{26, 30, 62, 200};
        const Colour bottom = state == ButtonState::Hover     ? Colour{30, 36, 82, 236}
                              : state == ButtonState::Pressed ? Colour{8, 10, 26, 244}
                                                              : Colour{10, 12, 30, 214};
        fillShape(big, 0, int(oy), w * k, int(oy) + h * k, pill,
                  [=](int, int y) { return lerp(top, bottom, (y - oy - 5 * k) / (54.0 * k)); });
        const Colour rim = state == ButtonState::Hover ? Colour{255, 226, 160, 250} : kGold;
        fillShape(big, 0, int(oy), w * k, int(oy) + h * k,
                  outline(pill, (state == ButtonState::Hover ? 2.4 : 1.6) * k), rim);
        auto inner = [=](double x, double y) {
            return roundedRectDistance(x, y, 15 * k, oy + 10 * k, (w - 15) * k, oy + 54 * k,
                                       10 * k);
        };
        fillShape(big, 0, int(oy), w * k, int(oy) + h * k, outline(inner, 1.0 * k),
                  Colour{255, 255, 255, state == ButtonState::Hover ? 60 : 28});
        // A diamond at each end; lit while the mouse is over the choice.
        const Colour mark = state == ButtonState::Hover ? Colour{255, 236, 180} : kGold;
        for (double x : {34.0 * k, (w - 34.0) * k}) {
            auto diamond = [=](double px, double py) {
                return (std::abs(px - x) + std::abs(py - oy - 32 * k)) / std::sqrt(2.0) - 3.6 * k;
            };
            fillShape(big, int(x) - 8 * k, int(oy) + 20 * k, int(x) + 8 * k, int(oy) + 45 * k,
                      diamond, mark);
        }
    }
    return reduce(big, k);
}

// The lamp room's icons: round medallions of 88 x 88 in four frames (normal, hover,
// pressed, and greyed out for a choice that cannot be taken), each with its own sign.
enum class Sign { Lamp, Sea, Log };

void drawSign(Canvas& c, Sign sign, double cx, double cy, double k, Colour ink, Colour fill) {
    switch (sign) {
    case Sign::Lamp: // a flame over the lamp's glass and its foot
        c.polygon({{cx, cy - 24 * k},
                   {cx + 9 * k, cy - 8 * k},
                   {cx + 8 * k, cy + 1 * k},
                   {cx, cy + 6 * k},
                   {cx - 8 * k, cy + 1 * k},
                   {cx - 9 * k, cy - 8 * k}},
                  ink);
        c.polygon({{cx, cy - 12 * k},
                   {cx + 4 * k, cy - 3 * k},
                   {cx, cy + 2 * k},
                   {cx - 4 * k, cy - 3 * k}},
                  fill);
        c.rect(int(cx - 14 * k), int(cy + 9 * k), int(cx + 14 * k), int(cy + 13 * k), ink);
        c.polygon({{cx - 9 * k, cy + 13 * k},
                   {cx + 9 * k, cy + 13 * k},
                   {cx + 13 * k, cy + 22 * k},
                   {cx - 13 * k, cy + 22 * k}},
                  ink);
        break;
    case Sign::Sea: // three waves
        for (int i = 0; i < 3; ++i) {
            const double y0 = cy - 12 * k + i * 12 * k;
            std::pair<double, double> last{};
            for (int step = 0; step <= 40; ++step) {
                const double x = cx - 22 * k + step * 44.0 * k / 40;
                const double y = y0 + 4 * k * std::sin(step * 2 * kPi / 20 + i);
                if (step > 0) c.line(last.first, last.second, x, y, 3.4 * k, ink);
                c.ellipse(x, y, 1.7 * k, 1.7 * k, ink);
                last = {x, y};
            }
        }
        break;
    case Sign::Log: // an open book with lines on its pages
        c.polygon({{cx - 24 * k, cy - 14 * k},
                   {cx - 2 * k, cy - 10 * k},
                   {cx - 2 * k, cy + 18 * k},
                   {cx - 24 * k, cy + 14 * k}},
                  ink);
        c.polygon({{cx + 24 * k, cy - 14 * k},
                   {cx + 2 * k, cy - 10 * k},
                   {cx + 2 * k, cy + 18 * k},
                   {cx + 24 * k, cy + 14 * k}},
                  ink);
        for (int i = 0; i < 4; ++i) {
            const double y = cy - 5 * k + i * 6 * k;
            c.line(cx - 19 * k, y - 2.5 * k, cx - 6 * k, y, 1.4 * k, fill);
            c.line(cx + 19 * k, y - 2.5 * k, cx + 6 * k, y, 1.4 * k, fill);
        }
        break;
    }
}

Canvas mapIcon(Sign sign) {
    constexpr int k = 4, size = 88;
    Canvas big(size * k, 4 * size * k);
    for (ButtonState state :
         {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed, ButtonState::Disabled}) {
        const int frame = static_cast<int>(state);
        const double cx = size / 2.0 * k;
        const double cy = (frame * size + size / 2.0 + (state == ButtonState::Pressed ? 1 : 0)) * k;
        Colour fill0{40, 48, 100, 240}, fill1{14, 16, 44, 245}, rim = kGold, ink{240, 206, 132};
        switch (state) {
        case ButtonState::Hover:
            fill0 = {84, 96, 170, 245}, fill1 = {30, 36, 90, 245}, rim = {255, 232, 170},
            ink = {255, 240, 196};
            break;
        case ButtonState::Pressed:
            fill0 = {16, 18, 44, 245}, fill1 = {8, 10, 26, 250}, ink = {200, 168, 104};
            break;
        case ButtonState::Disabled:
            fill0 = {74, 74, 80, 210}, fill1 = {46, 46, 52, 210}, rim = {150, 150, 150, 200},
            ink = {158, 158, 164, 230};
            break;
        default:
            break;
        }
        if (state == ButtonState::Hover) // a soft glow round the medallion
            for (int r = 0; r < 6; ++r)
                big.ellipse(cx, cy, (42 - r) * k, (42 - r) * k, {255, 220, 140, 14});
        auto disc = [=](double x, double y) { return std::hypot(x - cx, y - cy) - 36 * k; };
        const int top = int(cy - 44 * k), bottom = int(cy + 44 * k);
        fillShape(big, 0, top, size * k, bottom, disc,
                  [=](int, int y) { return lerp(fill0, fill1, (y - cy + 36 * k) / (72.0 * k)); });
        fillShape(big, 0, top, size * k, bottom, outline(disc, 2.4 * k), rim);
        auto innerRing = [=](double x, double y) { return std::hypot(x - cx, y - cy) - 31 * k; };
        fillShape(big, 0, top, size * k, bottom, outline(innerRing, 0.9 * k),
                  Colour{rim.r, rim.g, rim.b, 110});
        drawSign(big, sign, cx, cy, k, ink, lerp(fill0, fill1, 0.5));
    }
    return reduce(big, k);
}

// The engine's text writer over the IPA fonts, as the engine draws its screens' words.
class Lettering {
  public:
    Lettering()
        : fonts_(velmira::platform::FreeTypeFontOptions{velmira::platform::defaultFaceTable(),
                                                        false}) {}

    // Writes utf8 centred on a canvas line (its top at y): a black shadow one pixel down
    // and right, then the text in ink.
    bool write(Canvas& c, std::string_view utf8, int size, int y, Colour ink) {
        using namespace velmira;
        OwnedSurface surface;
        if (!surface.create(PixelFormat::Abgr32, c.width(), c.height())) return false;
        for (int v = 0; v < c.height(); ++v)
            for (int u = 0; u < c.width(); ++u) {
                const Colour& p = c.at(u, v);
                uint8_t* d = surface.row(v) + size_t(u) * 4;
                d[0] = uint8_t(p.a), d[1] = uint8_t(p.b), d[2] = uint8_t(p.g), d[3] = uint8_t(p.r);
            }
        TextWriter writer(fonts_, glyphs_, ScreenSize{c.width(), c.height()});
        if (!writer.setFont(size, 0)) return false;
        const std::string text = platform::utf8ToSjis(utf8);
        // Every character of these captions is double-byte: size pixels wide.
        const int x = (c.width() - size * int(text.size() / 2)) / 2;
        for (int pass = 0; pass < 2; ++pass) {
            writer.colour =
                pass == 0 ? Rgb{0, 0, 0} : Rgb{uint8_t(ink.r), uint8_t(ink.g), uint8_t(ink.b)};
            writer.penX = x + (pass == 0 ? 1 : 0);
            writer.penY = y + (pass == 0 ? 1 : 0);
            writer.drawString(surface, std::string_view(text), Wrap::Off);
        }
        for (int v = 0; v < c.height(); ++v)
            for (int u = 0; u < c.width(); ++u) {
                const uint8_t* d = surface.row(v) + size_t(u) * 4;
                c.at(u, v) = {d[3], d[2], d[1], d[0]};
            }
        return true;
    }

  private:
    velmira::platform::FreeTypeFontEngine fonts_;
    velmira::GlyphRenderer glyphs_;
};

// A caption shown under an icon while the mouse is over it: a plate of 220 x 44 with the
// choice's words.
Canvas caption(Lettering& lettering, std::string_view utf8) {
    constexpr int k = 4, w = 220, h = 44;
    Canvas big(w * k, h * k);
    auto plate = [](double x, double y) {
        return roundedRectDistance(x, y, 2 * k, 2 * k, (w - 2) * k, (h - 2) * k, 10 * k);
    };
    fillShape(big, 0, 0, w * k, h * k, plate, [](int, int y) {
        return lerp({44, 50, 96, 235}, {18, 22, 52, 240}, y / (44.0 * k));
    });
    fillShape(big, 0, 0, w * k, h * k, outline(plate, 1.6 * k), kGold);
    Canvas c = reduce(big, k);
    if (!lettering.write(c, utf8, 22, 11, {255, 244, 214}))
        std::fprintf(stderr, "sample art: no font for the captions\n");
    return c;
}

} // namespace

namespace sample_art {

std::vector<Picture> samplePictures(const std::function<bool(std::string_view)>& wanted) {
    using Kind = Canvas::Kind;
    struct Maker {
        const char* name;
        Kind kind;
        std::function<Canvas()> draw;
    };
    Lettering lettering;
    const auto captionOf = [&lettering](const char* utf8) {
        return [&lettering, utf8] { return caption(lettering, utf8); };
    };
    const Maker makers[] = {
        {"bg_slope.png", Kind::Rgb, slope},
        {"bg_lighthouse.png", Kind::Rgb, lighthouse},
        {"bg_stairs.png", Kind::Rgb, stairs},
        {"bg_top.png", Kind::Rgb, top},
        {"bg_night.png", Kind::Rgb, night},
        {"beam.png", Kind::Rgba, beam},
        {"keeper_body.png", Kind::Rgba, keeperBody},
        {"keeper_face1.png", Kind::Rgba, [] { return keeperFace(false); }},
        {"keeper_face2.png", Kind::Rgba, [] { return keeperFace(true); }},
        {"cat_body.png", Kind::Rgba, catBody},
        {"cat_face1.png", Kind::Rgba, [] { return catFace(true); }},
        {"cat_face2.png", Kind::Rgba, [] { return catFace(false); }},
        {"glow_sun.png", Kind::Rgb, sunGlow},
        {"haze.png", Kind::Rgb, haze},
        {"vignette.png", Kind::Rgb, vignette},
        {"rule_sweep.png", Kind::Gray, ruleSweep},
        {"rule_iris.png", Kind::Gray, ruleIris},
        {"sys_box_normal.png", Kind::Rgba, boxNormal},
        {"sys_box_base.png", Kind::Rgba, boxBase},
        {"sys_box_noclock.png", Kind::Rgba, boxNoClock},
        {"sys_box_clock1.png", Kind::Rgba, [] { return clockFace(Hour::Dusk); }},
        {"sys_box_clock2.png", Kind::Rgba, [] { return clockFace(Hour::Night); }},
        {"sys_box_clock3.png", Kind::Rgba, [] { return clockFace(Hour::Dawn); }},
        {"sys_box_clock_a.png", Kind::Rgba, [] { return clockHand(true); }},
        {"sys_box_clock_b.png", Kind::Rgba, [] { return clockHand(false); }},
        {"sys_box_prompt.png", Kind::Rgba, promptIcon},
        {"sys_box_config.png", Kind::Rgba, configButton},
        {"sys_select_item.png", Kind::Rgba, choiceButton},
        {"icon_lamp.png", Kind::Rgba, [] { return mapIcon(Sign::Lamp); }},
        {"icon_sea.png", Kind::Rgba, [] { return mapIcon(Sign::Sea); }},
        {"icon_log.png", Kind::Rgba, [] { return mapIcon(Sign::Log); }},
        {"cap_lamp.png", Kind::Rgba, captionOf("灯りを点ける")},
        {"cap_sea.png", Kind::Rgba, captionOf("海を眺める")},
        {"cap_log.png", Kind::Rgba, captionOf("航海日誌を読む")},
    };
    std::vector<Picture> pictures;
    for (const Maker& maker : makers)
        if (wanted(maker.name)) pictures.push_back({maker.name, maker.draw(), maker.kind});
    for (auto screen : {historyPictures, savePictures, challengePictures})
        for (Picture& picture : screen())
            if (wanted(picture.name)) pictures.push_back(std::move(picture));
    return pictures;
}

} // namespace sample_art
