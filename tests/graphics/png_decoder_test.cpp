// The decoder against libpng on the PNG suite, and against files made here for each filter,
// split data, early ends and malformed input.
#include "graphics/png_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/headless/png_writer.h"
#include "png_test_util.h"
#include "resource/temp_dir.h"

namespace velmira {
namespace {

using test::Header;
using test::LibpngImage;
using test::makePng;
using test::readFile;
using test::readWithLibpng;
using test::zlibCompress;
using ::testing::HasSubstr;

// Copies byteCount bytes from pixels() so that whole pictures can be compared with ==.
std::vector<uint8_t> bytesOf(const Surface& s) {
    return {s.pixels(), s.pixels() + s.byteCount()};
}

// PNG sample order to the engine's layout, the way the format table describes it.
std::vector<uint8_t> toEngineLayout(std::vector<uint8_t> samples, int colourType) {
    // This gives the bytes per pixel for each colour type: grey 1, RGB 3, grey with alpha 2, and
    // any other type 4. Reversing each pixel's samples gives the engine order, so RGBA 10,20,30,40
    // becomes 40,30,20,10.
    const int bpp = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    // The bound i + bpp <= size stops before a trailing partial pixel instead of reversing past
    // the end.
    for (size_t i = 0; i + bpp <= samples.size(); i += bpp)
        std::reverse(samples.begin() + i, samples.begin() + i + bpp);
    return samples;
}

TEST(PngDecoder, PngSuiteMatchesLibpng) {
    const std::string folder = std::string(VELMIRA_TEST_DATA_DIR) + "/pngsuite";
    int accepted = 0, rejected = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        LibpngImage reference;
        ASSERT_TRUE(readWithLibpng(entry.path().string(), reference));
        // The decoder must accept exactly the 8-bit, non-interlaced grey, RGB, grey-with-alpha and
        // RGBA files, and refuse every other file.
        const bool supported = reference.depth == 8 && reference.interlace == 0 &&
                               (reference.colour == 0 || reference.colour == 2 ||
                                reference.colour == 4 || reference.colour == 6);
        const std::vector<uint8_t> file = readFile(entry.path().string());
        OwnedSurface surface;
        const bool ok = decodePng(file.data(), file.size(), surface);
        ASSERT_EQ(ok, supported);
        if (!ok) {
            ++rejected;
            continue;
        }
        ++accepted;
        EXPECT_EQ(uint32_t(surface.width()), reference.width);
        EXPECT_EQ(uint32_t(surface.height()), reference.height);
        // libpng's samples are put into engine order before the byte-for-byte comparison.
        EXPECT_TRUE(bytesOf(surface) == toEngineLayout(reference.samples, reference.colour));
    }
    // The suite holds 8-bit files of all four accepted kinds and many it must refuse.
    EXPECT_GE(accepted, 8);
    // Both lower bounds catch a missing or wrong folder, where the loop would run zero times and
    // pass.
    EXPECT_GE(rejected, 30);
}

// Pixels with a little structure so that every filter has something to predict.
std::vector<uint8_t> samplePixels(uint32_t w, uint32_t h, int bpp) {
    // The buffer holds one byte per sample: w * h * bpp, with no filter bytes.
    std::vector<uint8_t> p(size_t(w) * h * bpp);
    uint32_t seed = 12345;
    for (size_t i = 0; i < p.size(); ++i) {
        // This is a linear congruential step. Bits 16 to 19 add noise of 0 to 15 on top of a ramp
        // rising by 7/3 per byte, and the uint8_t cast wraps the result at 256.
        seed = seed * 1103515245u + 12345u;
        p[i] = uint8_t((i * 7) / 3 + ((seed >> 16) & 15));
    }
    return p;
}

// This is the PNG Paeth predictor with a left, b above and c upper-left. With p = a+b-c, pa is
// |p-a|, pb is |p-b| and pc is |p-c|, and ties go to a, then b. For example a=10, b=20, c=15 gives
// pa=5, pb=5, pc=0, so c is chosen.
int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters each row with the type filterOf(y) returns, as an encoder would.
template <class FilterOf>
std::vector<uint8_t> filterRows(const std::vector<uint8_t>& px, uint32_t w, uint32_t h, int bpp,
                                FilterOf filterOf) {
    // r counts the pixel bytes of one row, without its leading filter byte.
    const size_t r = size_t(w) * bpp;
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h; ++y) {
        const int f = filterOf(y);
        // Every filtered row starts with its filter type byte.
        out.push_back(uint8_t(f));
        for (size_t i = 0; i < r; ++i) {
            const int x = px[y * r + i];
            // Neighbours off the left edge or above the first row count as 0, as the PNG format
            // defines.
            const int a = i >= size_t(bpp) ? px[y * r + i - bpp] : 0;
            const int b = y > 0 ? px[(y - 1) * r + i] : 0;
            const int c = y > 0 && i >= size_t(bpp) ? px[(y - 1) * r + i - bpp] : 0;
            // Type 0, and any type above 4, subtract nothing. The average rounds down, and the
            // uint8_t cast below wraps modulo 256 as PNG filtering does.
            const int predictor = f == 1   ? a
                                  : f == 2 ? b
                                  : f == 3 ? (a + b) / 2
                                  : f == 4 ? paeth(a, b, c)
                                           : 0;
            out.push_back(uint8_t(x - predictor));
        }
    }
    return out;
}

// Each entry pairs a PNG colour type with its bytes per pixel at 8 bits per sample.
constexpr struct {
    uint8_t colour;
    int bpp;
} kColourTypes[] = {{0, 1}, {2, 3}, {4, 2}, {6, 4}};

TEST(PngDecoder, EveryFilterOnEveryColourType) {
    const uint32_t w = 13, h = 6;
    // Filters 0-4 each on a whole picture, then all of them mixed row by row.
    for (int mode = 0; mode <= 5; ++mode) {
        for (auto [colour, bpp] : kColourTypes) {
            SCOPED_TRACE("filter " + std::to_string(mode) + " colour " + std::to_string(colour));
            const std::vector<uint8_t> px = samplePixels(w, h, bpp);
            const auto filtered = filterRows(
                px, w, h, bpp, [&](uint32_t y) { return mode < 5 ? mode : int((y + 1) % 5); });
            const auto file = makePng({w, h, 8, colour}, zlibCompress(filtered));
            OwnedSurface s;
            ASSERT_TRUE(decodePng(file.data(), file.size(), s));
            // The test expects each PixelFormat enumerator's value to equal its bytes per pixel.
            EXPECT_EQ(s.format(), static_cast<PixelFormat>(bpp));
            EXPECT_TRUE(bytesOf(s) == toEngineLayout(px, colour));
        }
    }
}

TEST(PngDecoder, UnknownFilterTypeLeavesTheRow) {
    // Each 3-pixel grey row is stored as 4 bytes. Filter 7 is unknown, and the decoder must keep
    // that row's bytes as stored, as it would for filter 0.
    std::vector<uint8_t> raw = {7, 1, 2, 3, 0, 4, 5, 6}; // row 0: filter 7; row 1: None
    const auto file = makePng({3, 2, 8, 0}, zlibCompress(raw));
    OwnedSurface s;
    ASSERT_TRUE(decodePng(file.data(), file.size(), s));
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(PngDecoder, ByteOrderOfAlphaFormats) {
    struct Case {
        uint8_t colour;
        // fileSamples are in PNG order, and engineBytes are what the decoder must produce from
        // them.
        std::vector<uint8_t> fileSamples, engineBytes;
    } cases[] = {
        {4, {200, 100}, {100, 200}},
        {6, {10, 20, 30, 40}, {40, 30, 20, 10}},
        {2, {10, 20, 30}, {30, 20, 10}},
        {0, {77}, {77}},
    };
    for (const Case& c : cases) {
        // Filter byte 0 precedes the single pixel.
        std::vector<uint8_t> raw = {0};
        raw.insert(raw.end(), c.fileSamples.begin(), c.fileSamples.end());
        const auto file = makePng({1, 1, 8, c.colour}, zlibCompress(raw));
        OwnedSurface s;
        ASSERT_TRUE(decodePng(file.data(), file.size(), s));
        EXPECT_EQ(bytesOf(s), c.engineBytes) << "colour type " << int(c.colour);
    }
}

TEST(PngDecoder, SplitDataDecodesLikeOneChunk) {
    const uint32_t w = 40, h = 30;
    const auto px = samplePixels(w, h, 4);
    // Rows cycle through filters 0 to 4.
    const auto compressed = zlibCompress(filterRows(px, w, h, 4, [](uint32_t y) { return y % 5; }));
    const std::vector<uint8_t> expected = toEngineLayout(px, 6);
    // Each value makes makePng lay the same compressed stream out differently over IDAT chunks,
    // and every layout must decode to identical pixels.
    for (size_t pieces : {SIZE_MAX, size_t{1}, size_t{7}, size_t{100}}) {
        const auto split = makePng({w, h}, compressed, pieces);
        OwnedSurface s;
        ASSERT_TRUE(decodePng(split.data(), split.size(), s)) << pieces;
        EXPECT_TRUE(bytesOf(s) == expected) << pieces;
    }
}

TEST(PngDecoder, EarlyEndsLeaveLowerRowsZero) {
    const uint32_t w = 16, h = 64;
    const auto px = samplePixels(w, h, 3);
    // Every row uses Sub, which predicts from bytes of its own row only.
    const auto raw = filterRows(px, w, h, 3, [](uint32_t) { return 1; });
    // r is 16 * 3 = 48 pixel bytes, and each filtered row is 49 bytes.
    const size_t r = w * 3;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const auto compressed = zlibCompress(raw);
    // Only half the compressed stream is stored, followed by a proper IEND.
    std::vector<uint8_t> halfWithIend =
        makePng({w, h, 8, 2}, {compressed.begin(), compressed.begin() + compressed.size() / 2});
    std::vector<uint8_t> cutInsideChunk = makePng({w, h, 8, 2}, compressed);
    // This drops the 12-byte IEND chunk plus half the stream's length from the end. The IDAT's CRC
    // goes too, and the file ends inside the IDAT data.
    cutInsideChunk.resize(cutInsideChunk.size() - 12 - compressed.size() / 2); // IEND and half
    // A complete zlib stream that holds only the first 10.5 rows.
    const auto shortStream = zlibCompress({raw.begin(), raw.begin() + (r + 1) * 21 / 2});
    Case cases[] = {
        {"half the data, then IEND", halfWithIend},
        {"file cut inside an IDAT", cutInsideChunk},
        {"zlib stream ends early", makePng({w, h, 8, 2}, shortStream)},
        {"no IDAT at all", makePng({w, h, 8, 2}, {})},
    };
    const auto expected = toEngineLayout(px, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedSurface s;
        // Every truncated case still decodes successfully and keeps the full height from IHDR.
        ASSERT_TRUE(decodePng(c.file.data(), c.file.size(), s));
        ASSERT_EQ(s.height(), int32_t(h));
        // Rows come out whole or all zero, and once a row is zero all below are too.
        uint32_t decoded = 0;
        // This counts the leading rows that match the expected pixels exactly.
        while (decoded < h &&
               std::equal(s.row(decoded), s.row(decoded) + r, expected.begin() + decoded * r))
            ++decoded;
        // Every case loses at least its last row.
        EXPECT_LT(decoded, h);
        for (uint32_t y = decoded; y < h; ++y)
            ASSERT_TRUE(std::all_of(s.row(y), s.row(y) + r, [](uint8_t b) { return b == 0; }))
                << "row " << y;
        // Only this case has a known count: the 514 bytes hold ten whole rows, and the partial
        // eleventh must come out zero.
        if (std::string(c.what) == "zlib stream ends early") {
            EXPECT_EQ(decoded, 10u);
        }
    }
}

TEST(PngDecoder, RejectsUnsupportedAndMalformedFiles) {
    // The data is filter byte 0 followed by four samples: one RGBA pixel, used by every header
    // variant below.
    const std::vector<uint8_t> row = zlibCompress({0, 1, 2, 3, 4});
    auto withHeader = [&](Header h) { return makePng(h, row); };
    std::vector<uint8_t> good = withHeader({1, 1, 8, 6});
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'Q';
    std::vector<uint8_t> shortIhdr = test::pngSignature();
    // An IHDR body must be 13 bytes. This one has 12, with no interlace byte.
    test::appendChunk(shortIhdr, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0});
    std::vector<uint8_t> textFirst = test::pngSignature();
    test::appendChunk(textFirst, "tEXt", {'a', 0, 'b'});
    // The good file is copied after its 8-byte signature, so its IHDR comes only after the tEXt
    // chunk.
    textFirst.insert(textFirst.end(), good.begin() + 8, good.end());
    // A valid zlib header is followed by bytes that inflate refuses.
    std::vector<uint8_t> brokenZlib = makePng({1, 1, 8, 6}, {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff});
    std::vector<uint8_t> hugeLength = good;
    // Byte 8 is the high byte of IHDR's length field, which makes that length far larger than the
    // file.
    hugeLength[8] = 0xff; // IHDR length 0xff00000d

    // Each refusal says why, in words an author can act on.
    struct Case {
        // why is matched as a substring of the message decodePng reports.
        const char* what;
        std::vector<uint8_t> file;
        const char* why;
    } cases[] = {
        {"empty", {}, "not a PNG file"},
        {"signature only", test::pngSignature(), "no PNG header"},
        {"bad signature", badSignature, "not a PNG file"},
        {"IHDR of 12 bytes", shortIhdr, "no PNG header"},
        {"IHDR not first", textFirst, "no PNG header"},
        {"IHDR cut short", {good.begin(), good.begin() + 20}, "no PNG header"},
        {"chunk length past the end", hugeLength, "no PNG header"},
        {"16 bits", withHeader({1, 1, 16, 6}), "16 bits per sample"},
        {"4 bits", withHeader({1, 1, 4, 0}), "fewer than 8 bits per sample"},
        {"palette", withHeader({1, 1, 8, 3}), "a palette picture"},
        {"colour type 7", withHeader({1, 1, 8, 7}), "an unknown colour type"},
        {"interlaced", withHeader({1, 1, 8, 6, 0, 0, 1}), "interlaced"},
        {"compression method 1", withHeader({1, 1, 8, 6, 1, 0, 0}), "compression or filter"},
        {"filter method 1", withHeader({1, 1, 8, 6, 0, 1, 0}), "compression or filter"},
        {"zero width", withHeader({0, 1, 8, 6}), "a width or height of 0"},
        {"zero height", withHeader({1, 0, 8, 6}), "a width or height of 0"},
        {"width above 2^31", withHeader({0x80000000u, 1, 8, 0}), "larger than"},
        {"4 billion pixels", withHeader({65536, 65536, 8, 6}), "larger than"},
        // The pixel budget: 16384 a side, 256 MiB of pixels.
        {"32767 x 32767 RGBA (4 GiB)", withHeader({32767, 32767, 8, 6}), "larger than"},
        {"16385 pixels wide", withHeader({16385, 1, 8, 0}), "larger than"},
        {"16385 pixels high", withHeader({1, 16385, 8, 0}), "larger than"},
        {"8192 x 8193 RGBA (256 MiB + 32 KiB)", withHeader({8192, 8193, 8, 6}), "larger than"},
        {"16384 x 16384 RGB (768 MiB)", withHeader({16384, 16384, 8, 2}), "larger than"},
        {"broken zlib data", brokenZlib, "compressed data is broken"},
    };
    // Each file must be refused with a message containing its why. The 8192 x 8193 RGBA case is
    // within 16384 a side, but its 268,468,224 bytes are 32768 over 256 MiB, so only the byte
    // budget refuses it.
    for (const Case& c : cases) {
        OwnedSurface s;
        const char* why = nullptr;
        EXPECT_FALSE(decodePng(c.file.data(), c.file.size(), s, &why)) << c.what;
        EXPECT_THAT(why ? why : "", HasSubstr(c.why)) << c.what;
    }
    OwnedSurface s;
    // why starts non-null so the test can show that a successful decode resets it to nullptr.
    const char* why = "not cleared";
    EXPECT_TRUE(decodePng(good.data(), good.size(), s, &why));
    EXPECT_EQ(why, nullptr);
}

TEST(PngDecoder, ReadsWhatTheScreenshotWriterWrites) {
    const test::TempDir dir;
    const std::string path = dir.path() + "shot.png";
    // The stride is 37 * 3 + 5 = 116 bytes, so each frame row ends in 5 padding bytes that the
    // file must not carry.
    const int32_t w = 37, h = 5, stride = w * 3 + 5; // padded rows in the frame
    std::vector<uint8_t> frame(size_t(stride) * h);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i * 31 + 7);
    ASSERT_TRUE(platform::writeBgr24Png(path, w, h, frame.data(), stride));
    const auto file = readFile(path);
    // The file on disk must be byte for byte what the in-memory encoder returns for the same
    // frame.
    ASSERT_EQ(file, platform::encodeBgr24Png(w, h, frame.data(), stride));
    // The file is removed so the exists check below shows that none of the failing calls created
    // it.
    std::filesystem::remove(path);
    OwnedSurface s;
    ASSERT_TRUE(decodePng(file.data(), file.size(), s));
    ASSERT_EQ(s.format(), PixelFormat::Bgr24);
    // Only the first w * 3 bytes of each frame row are compared, because the padding is not part
    // of the picture.
    for (int32_t y = 0; y < h; ++y)
        EXPECT_TRUE(std::equal(s.row(y), s.row(y) + w * 3, frame.begin() + y * stride)) << y;

    // The writer must refuse four inputs: zero width, no frame, a stride shorter than a row of
    // pixels, and a folder that does not exist.
    EXPECT_FALSE(platform::writeBgr24Png(path, 0, h, frame.data(), stride));
    EXPECT_FALSE(platform::writeBgr24Png(path, w, h, nullptr, stride));
    EXPECT_FALSE(platform::writeBgr24Png(path, w, h, frame.data(), w * 3 - 1));
    EXPECT_FALSE(platform::writeBgr24Png("/nonexistent-folder/x.png", w, h, frame.data(), stride));
    // None of the refused calls may leave a file at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace velmira
