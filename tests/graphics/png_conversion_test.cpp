// Pictures the engine's decoder refuses, converted with libpng into pictures it draws.
#include "platform/png_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/png_decoder.h"
#include "png_test_util.h"

namespace velmira {
namespace {

using test::readFile;

// The conversion is bounded by kMaxPictureSide and kMaxPictureBytes, so it refuses any picture
// those two limits exclude.
constexpr platform::PngLimits kEngineLimits{kMaxPictureSide, kMaxPictureBytes};

// Every picture of the PNG suite the decoder refuses for its layout (16 bits, palettes,
// fewer bits, interlacing) is drawn once converted, at the size it had.
TEST(PngConversion, EverySuiteLayoutBecomesOneTheDecoderDraws) {
    // The loop visits every .png in the suite folder under the build's test-data path and ignores
    // any other file there.
    const std::string folder = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite";
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> file = readFile(entry.path().string());
        OwnedSurface original;
        // Only pictures the decoder refuses are converted. Files it already draws are skipped and
        // not counted.
        if (decodePng(file.data(), file.size(), original)) continue;
        std::vector<uint8_t> out;
        std::string description, error;
        ASSERT_TRUE(platform::convertPngToPlain(file.data(), file.size(), kEngineLimits, out,
                                                description, error))
            << error;
        // A null refusal means the converted header passes the decoder's header checks. The decode
        // that follows then checks the whole file.
        EXPECT_EQ(pngHeaderRefusal(out.data(), out.size()), nullptr);
        OwnedSurface surface;
        ASSERT_TRUE(decodePng(out.data(), out.size(), surface));
        // Each suite file checked here is 32 x 32, so the conversion must keep the size it had.
        EXPECT_EQ(surface.width(), 32);
        EXPECT_EQ(surface.height(), 32);
        ++converted;
    }
    // The floor fails the test when the folder is empty or almost every file is skipped, since an
    // empty loop would trip no assertion.
    EXPECT_GE(converted, 30);
}

// The pixels themselves: 16-bit grey scaled to 8 bits with rounding, sample for sample;
// a palette with transparency becomes RGBA.
TEST(PngConversion, KeepsThePixels) {
    const std::string folder = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/";
    test::LibpngImage raw;
    // libpng reads the original as the reference, each 16-bit sample as two bytes with the high
    // byte first.
    ASSERT_TRUE(test::readWithLibpng(folder + "basn0g16.png", raw));
    ASSERT_EQ(raw.depth, 16);
    std::vector<uint8_t> file = readFile(folder + "basn0g16.png");
    std::vector<uint8_t> out;
    std::string description, error;
    ASSERT_TRUE(platform::convertPngToPlain(file.data(), file.size(), kEngineLimits, out,
                                            description, error));
    EXPECT_EQ(description, "8-bit grey");
    OwnedSurface grey;
    ASSERT_TRUE(decodePng(out.data(), out.size(), grey));
    // The converted picture holds one byte per grey sample, so libpng's reference holds exactly
    // twice as many bytes.
    ASSERT_EQ(grey.byteCount() * 2, raw.samples.size());
    for (size_t i = 0; i < grey.byteCount(); ++i) {
        // This scales to 8 bits with rounding to nearest. For example 257 gives
        // (257*255+32767)/65535 = 98302/65535 = 1, and 128 gives 65407/65535 = 0.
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
    // Byte 0 of each 4-byte pixel is alpha in the engine's order, so this looks for at least one
    // fully transparent and one fully opaque pixel.
    for (size_t i = 0; i < rgba.byteCount(); i += 4) {
        transparent |= rgba.pixels()[i] == 0;
        opaque |= rgba.pixels()[i] == 255;
    }
    EXPECT_TRUE(transparent && opaque);
}

TEST(PngConversion, RefusesWhatLibpngCannotReadAndPicturesBeyondTheLimits) {
    // These bytes carry no PNG signature, so libpng cannot read them and an error message must be
    // set.
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    std::vector<uint8_t> out;
    std::string description, error;
    EXPECT_FALSE(platform::convertPngToPlain(junk.data(), junk.size(), kEngineLimits, out,
                                             description, error));
    EXPECT_FALSE(error.empty());
    const std::vector<uint8_t> file =
        readFile(std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite/basn3p08.png");
    // A side limit of 16 is below the picture's 32 pixels a side.
    EXPECT_FALSE(platform::convertPngToPlain(file.data(), file.size(), {16, 1 << 20}, out,
                                             description, error));
    // The side limit of 64 is met, but 3071 bytes is one short of 32 x 32 pixels of three bytes,
    // so the byte limit alone refuses. The message checked next comes from this call.
    EXPECT_FALSE(platform::convertPngToPlain(file.data(), file.size(), {64, 32 * 32 * 3 - 1}, out,
                                             description, error));
    EXPECT_EQ(error, "the picture is larger than the engine draws");
    // Cut short: libpng's reader stops at the end of the data.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + file.size() / 2);
    // Half the file ends inside its data, and the conversion must fail instead of producing a
    // picture.
    EXPECT_FALSE(platform::convertPngToPlain(cut.data(), cut.size(), kEngineLimits, out,
                                             description, error));
}

} // namespace
} // namespace velmira
