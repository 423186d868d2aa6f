// What every picture of the sample game is drawn with: an RGBA canvas saved as PNG, soft
// shapes from signed distances, reduction of pictures drawn large, and the palette and
// button states the engine's own screens share. Each picture file of the generator includes
// this and keeps to one purpose.
#pragma once

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace sample_art {

struct Colour {
    int r, g, b, a = 255;
};

inline Colour lerp(Colour c0, Colour c1, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mixc = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return {mixc(c0.r, c1.r), mixc(c0.g, c1.g), mixc(c0.b, c1.b), mixc(c0.a, c1.a)};
}

// An RGBA canvas; saved as grey, RGB or RGBA.
class Canvas {
  public:
    Canvas(int w, int h, Colour fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(size_t(w) * h, fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Colour& at(int x, int y) { return px_[size_t(y) * w_ + x]; }
    const Colour& at(int x, int y) const { return px_[size_t(y) * w_ + x]; }

    // Paints c over the pixel with coverage c.a.
    void blend(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Colour& d = at(x, y);
        const double a = c.a / 255.0;
        const double da = d.a / 255.0;
        const double oa = a + da * (1 - a);
        if (oa <= 0) return;
        auto ch = [&](int s, int t) {
            return static_cast<int>(std::lround((s * a + t * da * (1 - a)) / oa));
        };
        d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<int>(std::lround(oa * 255))};
    }
    void rect(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w_, x1); ++x)
                blend(x, y, c);
    }
    void verticalGradient(int y0, int y1, Colour top, Colour bottom) {
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
            const Colour c = lerp(top, bottom, double(y - y0) / std::max(1, y1 - y0 - 1));
            for (int x = 0; x < w_; ++x)
                blend(x, y, c);
        }
    }
    // A filled ellipse with a one-pixel soft edge.
    void ellipse(double cx, double cy, double rx, double ry, Colour c) {
        for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); ++y)
            for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double d = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
                if (d <= -0.5) continue;
                Colour e = c;
                e.a = static_cast<int>(c.a * std::clamp(d + 0.5, 0.0, 1.0));
                blend(x, y, e);
            }
    }
    // A filled polygon (even-odd rule, sampled at pixel centres).
    void polygon(const std::vector<std::pair<double, double>>& pts, Colour c) {
        double minY = 1e9, maxY = -1e9;
        for (auto& p : pts)
            minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
        for (int y = std::max(0, int(minY)); y <= std::min(h_ - 1, int(maxY)); ++y) {
            const double sy = y + 0.5;
            std::vector<double> xs;
            for (size_t i = 0; i < pts.size(); ++i) {
                auto [x0, y0] = pts[i];
                auto [x1, y1] = pts[(i + 1) % pts.size()];
                if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
                    xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = int(std::ceil(xs[i] - 0.5)); x < int(std::ceil(xs[i + 1] - 0.5)); ++x)
                    blend(x, y, c);
        }
    }
    void line(double x0, double y0, double x1, double y1, double width, Colour c) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const double nx = -(y1 - y0) / len * width / 2, ny = (x1 - x0) / len * width / 2;
        polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
                c);
    }

    enum class Kind { Gray, Rgb, Rgba };
    bool save(const std::string& path, Kind kind) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        const int type = kind == Kind::Gray  ? PNG_COLOR_TYPE_GRAY
                         : kind == Kind::Rgb ? PNG_COLOR_TYPE_RGB
                                             : PNG_COLOR_TYPE_RGBA;
        png_set_IHDR(png, info, w_, h_, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        const int channels = kind == Kind::Gray ? 1 : kind == Kind::Rgb ? 3 : 4;
        std::vector<uint8_t> row(size_t(w_) * channels);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Colour& c = px_[size_t(y) * w_ + x];
                uint8_t* p = &row[size_t(x) * channels];
                if (kind == Kind::Gray) {
                    p[0] = uint8_t(c.r);
                } else {
                    p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
                    if (kind == Kind::Rgba) p[3] = uint8_t(c.a);
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return std::fclose(f) == 0;
    }

  private:
    int w_, h_;
    std::vector<Colour> px_;
};

constexpr int kW = 800, kH = 600;
constexpr double kPi = std::numbers::pi;

// Signed distance from (x, y) to a rounded rectangle (negative inside).
inline double roundedRectDistance(double x, double y, double x0, double y0, double x1, double y1,
                                  double radius) {
    const double qx = std::abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius);
    const double qy = std::abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
           radius;
}

// Paints the shape given by its signed distance over the pixels of (x0, y0)-(x1, y1) with
// a one-pixel soft edge; paint(x, y) gives the colour of a pixel.
template <typename Distance, typename Paint>
inline void fillShape(Canvas& c, int x0, int y0, int x1, int y1, Distance distance, Paint paint) {
    for (int y = std::max(0, y0); y < std::min(c.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.width(), x1); ++x) {
            const double coverage = std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0);
            if (coverage <= 0) continue;
            Colour e = paint(x, y);
            e.a = static_cast<int>(std::lround(e.a * coverage));
            c.blend(x, y, e);
        }
}

template <typename Distance>
inline void fillShape(Canvas& c, int x0, int y0, int x1, int y1, Distance distance, Colour colour) {
    fillShape(c, x0, y0, x1, y1, distance, [colour](int, int) { return colour; });
}

// A line of the given width along the outline of a shape.
template <typename Distance> auto outline(Distance distance, double width) {
    return [distance, width](double x, double y) { return std::abs(distance(x, y)) - width / 2; };
}

// Averages factor x factor blocks (weighted by alpha): small pictures are drawn large with
// hard-edged shapes and reduced, which smooths their edges.
inline Canvas reduce(const Canvas& big, int factor) {
    Canvas small(big.width() / factor, big.height() / factor);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int v = 0; v < factor; ++v)
                for (int u = 0; u < factor; ++u) {
                    const Colour& p = big.at(x * factor + u, y * factor + v);
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                }
            if (a <= 0) continue;
            small.at(x, y) = {int(std::lround(r / a)), int(std::lround(g / a)),
                              int(std::lround(b / a)), int(std::lround(a / (factor * factor)))};
        }
    return small;
}

// Paints src over dst with its top-left corner at (x, y).
inline void drawOver(Canvas& dst, const Canvas& src, int x, int y) {
    for (int v = 0; v < src.height(); ++v)
        for (int u = 0; u < src.width(); ++u)
            if (src.at(u, v).a > 0) dst.blend(x + u, y + v, src.at(u, v));
}

inline const Colour kGold{222, 190, 120, 235};
inline const Colour kNavyTop{26, 30, 62, 192}, kNavyBottom{10, 12, 30, 212};

enum class ButtonState { Normal, Hover, Pressed, Disabled };

// A picture the generator writes: its file name, the canvas and how it is saved.
struct Picture {
    const char* name;
    Canvas canvas;
    Canvas::Kind kind;
};

} // namespace sample_art
