/*
 * Checks the generated application icons. Each game emblem size has the same layout: a heart
 * colour at the centre, gold a quarter of the way in from the left and top edges, transparent
 * corners and a partly covered edge pixel on the middle row. The notepad icon is a different
 * picture at the standard size.
 */
#include "graphics/icons.h"

#include <gtest/gtest.h>

namespace velmira {
namespace {

// Whole pixel in RGBA order; the defaulted equality lets a check compare all four channels at
// once.
struct Pixel {
    uint8_t r, g, b, a;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Reads one pixel from the row-major RGBA buffer at byte (y × width + x) × 4, so in a 16-wide icon
// pixel (3, 2) starts at byte 140; y is widened first so the product is computed in size_t.
Pixel at(const platform::IconImage& icon, int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * icon.width + x) * 4;
    return {icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2], icon.rgba[i + 3]};
}

TEST(Icons, TheEmblemIsTheSamePictureAtEverySize) {
    const Pixel heart{252, 236, 170, 255}, gold{232, 180, 48, 255};
    // gameIcons() and kGameIconSizes are paired by index, so both must have the same length before
    // the loop reads them together.
    ASSERT_EQ(gameIcons().size(), std::size(kGameIconSizes));
    for (size_t i = 0; i < gameIcons().size(); ++i) {
        const platform::IconImage& icon = gameIcons()[i];
        const int32_t s = kGameIconSizes[i];
        ASSERT_TRUE(icon.whole()) << s;
        EXPECT_EQ(icon.width, s);
        EXPECT_EQ(icon.height, s);
        EXPECT_EQ(icon.name, "game");
        // The heart in the middle, gold a quarter in, nothing in the corners.
        EXPECT_TRUE(at(icon, s / 2, s / 2) == heart) << s;
        EXPECT_TRUE(at(icon, s / 4, s / 2) == gold) << s;
        EXPECT_TRUE(at(icon, s / 2, s / 4) == gold) << s;
        for (const auto [x, y] : {std::pair{0, 0}, {s - 1, 0}, {0, s - 1}, {s - 1, s - 1}})
            EXPECT_EQ(at(icon, x, y).a, 0) << s;
        // The ring's outer edge is smoothed: some pixel on the middle row is partly covered.
        bool partial = false;
        // Only the left half of the middle row is scanned, from the transparent edge in toward the
        // heart.
        for (int32_t x = 0; x < s / 2; ++x)
            partial = partial || (at(icon, x, s / 2).a > 0 && at(icon, x, s / 2).a < 255);
        EXPECT_TRUE(partial) << s;
    }
    // gameIcon() is the emblem at the standard size kIconSize.
    EXPECT_EQ(gameIcon().width, kIconSize);
}

TEST(Icons, TheNotePageIsAnotherPicture) {
    const platform::IconImage& page = notepadIcon();
    ASSERT_TRUE(page.whole());
    EXPECT_EQ(page.width, kIconSize);
    EXPECT_EQ(page.name, "notepad");
    EXPECT_EQ(at(page, kIconSize / 2, kIconSize / 2).a, 255);
    EXPECT_EQ(at(page, 0, 0).a, 0);
    EXPECT_NE(page.rgba, gameIcon().rgba);
}

} // namespace
} // namespace velmira
