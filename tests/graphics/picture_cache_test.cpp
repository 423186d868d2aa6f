// The cache of pictures decoded ahead of the script: what it serves, what it forgets, and
// its bound.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/picture_cache.h"
#include "graphics/png_decoder.h"
#include "png_test_util.h"

namespace velmira {
namespace {

// A width x 1 opaque RGBA picture whose pixels all hold `shade`.
std::vector<uint8_t> png(uint32_t width, uint8_t shade) {
    std::vector<uint8_t> raw{0};
    for (uint32_t x = 0; x < width; ++x)
        raw.insert(raw.end(), {shade, shade, shade, 255});
    return test::makePng({width, 1, 8, 6}, test::zlibCompress(raw));
}

MemberStamp stampOf(uint64_t offset) {
    return MemberStamp{"pictures.dat", offset, 100, 0, 1};
}

TEST(PictureCache, ServesTheDecodedPictureOnceUnderTheNameAsked) {
    PictureCache cache;
    const std::vector<uint8_t> bytes = png(3, 77);
    EXPECT_TRUE(cache.request("Sea.png", stampOf(0), bytes));  // start a worker
    EXPECT_FALSE(cache.request("SEA.PNG", stampOf(0), bytes)); // held already
    EXPECT_TRUE(cache.holds("sea.png"));
    EXPECT_TRUE(cache.decodeNext());
    EXPECT_FALSE(cache.decodeNext()); // nothing waits: the worker stops

    Image served, direct;
    ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), direct));
    ASSERT_TRUE(cache.take("sea.PNG", stampOf(0), served));
    EXPECT_EQ(served.name(), "sea.PNG");
    ASSERT_EQ(served.byteCount(), direct.byteCount());
    EXPECT_EQ(0, std::memcmp(served.pixels(), direct.pixels(), direct.byteCount()));
    EXPECT_EQ(cache.served(), 1u);
    EXPECT_FALSE(cache.holds("sea.png"));
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_FALSE(cache.take("sea.png", stampOf(0), served));
}

TEST(PictureCache, ServesNothingThatIsNotReadyOrCameFromOtherBytes) {
    PictureCache cache;
    Image out;
    // Other bytes under the name now (the member changed): forgotten, not served.
    cache.request("a.png", stampOf(0), png(2, 1));
    cache.decodeNext();
    EXPECT_FALSE(cache.take("a.png", stampOf(64), out));
    EXPECT_FALSE(cache.holds("a.png"));
    // Still waiting: the caller decodes it itself, and the worker finds nothing to do.
    cache.request("b.png", stampOf(0), png(2, 2));
    EXPECT_FALSE(cache.take("b.png", stampOf(0), out));
    EXPECT_FALSE(cache.decodeNext());
    // Bytes that are no picture.
    EXPECT_TRUE(cache.request("c.png", stampOf(0), {1, 2, 3}));
    cache.decodeNext();
    EXPECT_FALSE(cache.take("c.png", stampOf(0), out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(cache.served(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(PictureCache, StaysWithinItsBoundOldestDecodedFirst) {
    const std::vector<uint8_t> small = png(2, 5);
    // Room for one file waiting, not for a decoded picture (8 bytes of pixels) beside it.
    PictureCache cache(small.size() + 7);
    cache.request("one.png", stampOf(0), small);
    EXPECT_FALSE(cache.request("two.png", stampOf(0), small)); // waiting ones stay: dropped
    EXPECT_FALSE(cache.holds("two.png"));
    cache.decodeNext();
    EXPECT_EQ(cache.bytes(), 8u); // 2 x 1 RGBA pixels
    // A decoded picture gives way to a newer request.
    cache.request("three.png", stampOf(0), small);
    EXPECT_FALSE(cache.holds("one.png"));
    EXPECT_TRUE(cache.holds("three.png"));
    // A picture whose pixels pass the bound is let go once decoded.
    const std::vector<uint8_t> wide = png(64, 5);
    PictureCache tiny(wide.size());
    EXPECT_TRUE(tiny.request("wide.png", stampOf(0), wide));
    tiny.decodeNext();
    EXPECT_FALSE(tiny.holds("wide.png"));
    EXPECT_EQ(tiny.bytes(), 0u);
    EXPECT_FALSE(tiny.request("big.png", stampOf(0), std::vector<uint8_t>(wide.size() + 1)))
        << "its file passes the bound";
}

} // namespace
} // namespace velmira
