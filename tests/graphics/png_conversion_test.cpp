// Pictures the engine's decoder refuses, converted with libpng into pictures it draws.
#include "platform/png_conversion.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/png_decoder.h"

namespace velmira {
namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr platform::PngLimits kEngineLimits{kMaxPictureSide, kMaxPictureBytes};

// The raw samples libpng reads from a file, without transformations but interlacing.
struct Raw {
    int depth = 0, colour = 0;
    std::vector<uint8_t> samples;
};
bool readRaw(const std::string& path, Raw& out) {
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
    out.depth = png_get_bit_depth(png, info);
    out.colour = png_get_color_type(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t height = png_get_image_height(png, info);
    out.samples.assign(rowBytes * height, 0);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = out.samples.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Every picture of the PNG suite the decoder refuses for its layout (16 bits, palettes,
// fewer bits, interlacing) is drawn once converted, at the size it had.
TEST(PngConversion, EverySuiteLayoutBecomesOneTheDecoderDraws) {
    const std::string folder = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite";
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> file = readFile(entry.path().string());
        OwnedSurface original;
        if (decodePng(file.data(), file.size(), original)) continue;
        std::vector<uint8_t> out;
        std::string description, error;
        ASSERT_TRUE(platform::convertPngToPlain(file.data(), file.size(), kEngineLimits, out,
                                                description, error))
            << error;
        EXPECT_EQ(pngHeaderRefusal(out.data(), out.size()), nullptr);
        OwnedSurface surface;
        ASSERT_TRUE(decodePng(out.data(), out.size(), surface));
        EXPECT_EQ(surface.width(), 32);
        EXPECT_EQ(surface.height(), 32);
        ++converted;
    }
    EXPECT_GE(converted, 30);
}

// The pixels themselves: 16-bit grey scaled to 8 bits with rounding, sample for sample;
// a palette with transparency becomes RGBA.
TEST(PngConversion, KeepsThePixels) {
    const std::string folder = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/";
    Raw raw;
    ASSERT_TRUE(readRaw(folder + "basn0g16.png", raw));
    ASSERT_EQ(raw.depth, 16);
    std::vector<uint8_t> file = readFile(folder + "basn0g16.png");
    std::vector<uint8_t> out;
    std::string description, error;
    ASSERT_TRUE(platform::convertPngToPlain(file.data(), file.size(), kEngineLimits, out,
                                            description, error));
    EXPECT_EQ(description, "8-bit grey");
    OwnedSurface grey;
    ASSERT_TRUE(decodePng(out.data(), out.size(), grey));
    ASSERT_EQ(grey.byteCount() * 2, raw.samples.size());
    for (size_t i = 0; i < grey.byteCount(); ++i) {
        const unsigned sample = raw.samples[2 * i] << 8 | raw.samples[2 * i + 1];
        ASSERT_EQ(grey.pixels()[i], (sample * 255 + 32767) / 65535) << i;
    }

    file = readFile(folder + "ftbbn3p08.png"); // a palette with a transparent entry
    ASSERT_TRUE(platform::convertPngToPlain(file.data(), file.size(), kEngineLimits, out,
                                            description, error));
    EXPECT_EQ(description, "8-bit RGBA");
    OwnedSurface rgba;
    ASSERT_TRUE(decodePng(out.data(), out.size(), rgba));
    bool transparent = false, opaque = false;
    for (size_t i = 0; i < rgba.byteCount(); i += 4) {
        transparent |= rgba.pixels()[i] == 0;
        opaque |= rgba.pixels()[i] == 255;
    }
    EXPECT_TRUE(transparent && opaque);
}

TEST(PngConversion, RefusesWhatLibpngCannotReadAndPicturesBeyondTheLimits) {
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    std::vector<uint8_t> out;
    std::string description, error;
    EXPECT_FALSE(platform::convertPngToPlain(junk.data(), junk.size(), kEngineLimits, out,
                                             description, error));
    EXPECT_FALSE(error.empty());
    const std::vector<uint8_t> file =
        readFile(std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/basn3p08.png");
    EXPECT_FALSE(platform::convertPngToPlain(file.data(), file.size(), {16, 1 << 20}, out,
                                             description, error));
    EXPECT_FALSE(platform::convertPngToPlain(file.data(), file.size(), {64, 32 * 32 * 3 - 1}, out,
                                             description, error));
    EXPECT_EQ(error, "the picture is larger than the engine draws");
    // Cut short: libpng's reader stops at the end of the data.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
    EXPECT_FALSE(platform::convertPngToPlain(cut.data(), cut.size(), kEngineLimits, out,
                                             description, error));
}

} // namespace
} // namespace velmira
