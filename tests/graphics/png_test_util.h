// Hand-made PNG files for decoder tests: chunks with real CRCs, zlib's compress for the data.
#pragma once

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace velmira::test {

inline void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

inline std::vector<uint8_t> pngSignature() {
    return {137, 80, 78, 71, 13, 10, 26, 10};
}

inline void appendChunk(std::vector<uint8_t>& out, const char* type,
                        const std::vector<uint8_t>& data) {
    putBe32(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, uint32_t(crc32(0, out.data() + typeAt, uInt(4 + data.size()))));
}

struct Header {
    uint32_t width, height;
    uint8_t depth = 8, colour = 6, compression = 0, filter = 0, interlace = 0;
};

inline std::vector<uint8_t> ihdrData(const Header& h) {
    std::vector<uint8_t> d;
    putBe32(d, h.width);
    putBe32(d, h.height);
    d.insert(d.end(), {h.depth, h.colour, h.compression, h.filter, h.interlace});
    return d;
}

inline std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};
    out.resize(size);
    return out;
}

// A complete file: signature, IHDR, the compressed stream in IDAT chunks of at most
// idatSize bytes (with a tEXt chunk and an empty IDAT between them when splitting), IEND.
inline std::vector<uint8_t> makePng(const Header& h, const std::vector<uint8_t>& compressed,
                                    size_t idatSize = SIZE_MAX) {
    std::vector<uint8_t> out = pngSignature();
    appendChunk(out, "IHDR", ihdrData(h));
    for (size_t at = 0; at < compressed.size(); at += idatSize) {
        const size_t n = std::min(idatSize, compressed.size() - at);
        appendChunk(out, "IDAT", {compressed.begin() + at, compressed.begin() + at + n});
        if (idatSize != SIZE_MAX) {
            appendChunk(out, "tEXt", {'C', 'o', 'm', 0, 'x'});
            appendChunk(out, "IDAT", {});
        }
    }
    appendChunk(out, "IEND", {});
    return out;
}

using Rgba = std::array<uint8_t, 4>;

// A w x h picture of 8-bit RGBA (colour type 6), pixel(x, y) for each pixel, rows unfiltered.
inline std::vector<uint8_t> rgbaPng(int w, int h, const std::function<Rgba(int, int)>& pixel) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < w; ++x) {
            const Rgba p = pixel(x, y);
            raw.insert(raw.end(), p.begin(), p.end());
        }
    }
    return makePng({uint32_t(w), uint32_t(h), 8, 6}, zlibCompress(raw));
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What libpng reads from a file without any transformation but interlacing: the raw
// samples (16-bit ones as two bytes, most significant first).
struct LibpngImage {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    std::vector<uint8_t> samples;
};

inline bool readWithLibpng(const std::string& path, LibpngImage& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.depth = png_get_bit_depth(png, info);
    out.colour = png_get_color_type(png, info);
    out.interlace = png_get_interlace_type(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out.samples.assign(rowBytes * out.height, 0);
    rows.resize(out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        rows[y] = out.samples.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

} // namespace velmira::test
