// The overlay over the headless window: a notice and the play mode's mark show on the
// window's frame and never in the front buffer, go away leaving the frame as it was, and
// stay right while the frame changes in rectangles; the pump wakes for a notice's end.
#include "app/frame_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/screen.h"
#include "graphics/blitter.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/trace.h"
#include "support/game_fixture.h"
#include "ui/actions.h"
#include "window_fixture.h"

namespace velmira {
namespace {

constexpr int32_t kWidth = 320, kHeight = 240;

struct OverlayFixture : test::WindowFixture {
    test::TempGame game;
    Trace trace;
    ArchiveIndex archives{game.dataFolder(), trace};
    FrameOverlay overlay{platform.clock(), platform.fonts()};
    EventPump pump{platform.events(),
                   platform.clock(),
                   window,
                   preferences,
                   platform.pad(),
                   &overlay,
                   nullptr,
                   [this](PumpTurn) { screen.refreshOverlay(); }};
    Screen screen{platform.window(), platform.clock(), pump,    archives, preferences,
                  {kWidth, kHeight}, nullptr,          nullptr, &overlay};

    // The tests read every frame the window shows.
    static platform::HeadlessOptions everyFrame() {
        platform::HeadlessOptions options;
        options.keepEveryFrame = true;
        return options;
    }

    OverlayFixture() : test::WindowFixture(everyFrame()) {
        settings.screenWidth = kWidth;
        settings.screenHeight = kHeight;
        EXPECT_TRUE(window.create());
        EXPECT_TRUE(screen.createBuffers());
        // A frame of stripes, so that any pixel drawn over it shows.
        Surface& front = screen.frames().front;
        for (int32_t y = 0; y < kHeight; ++y)
            fillRect(front, Rgb{uint8_t(y * 3), 90, uint8_t(255 - y)}, 0, y, kWidth, 1);
        screen.frames().frontChanged();
        screen.present();
    }
    std::vector<uint8_t> front() const {
        const Surface& f = screen.frames().front;
        return {f.pixels(), f.pixels() + f.byteCount()};
    }
    const std::vector<uint8_t>& shown() { return platform.window().lastFrame(); }
    // The box around the pixels where the window's frame and the front buffer differ:
    // left, top, right, bottom (exclusive); all 0 when none does.
    std::array<int32_t, 4> differing() {
        const std::vector<uint8_t> f = front();
        std::array<int32_t, 4> box{kWidth, kHeight, 0, 0};
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const size_t at = (size_t(y) * kWidth + x) * 3;
                if (std::equal(f.begin() + at, f.begin() + at + 3, shown().begin() + at)) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                       std::max(box[3], y + 1)};
            }
        return box[2] == 0 ? std::array<int32_t, 4>{} : box;
    }
};

TEST(FrameOverlay, ANoticeShowsInTheTopRightCornerForItsTimeAndNeverInTheFrontBuffer) {
    OverlayFixture f;
    const std::vector<uint8_t> before = f.front();
    ASSERT_EQ(f.shown(), before);

    const uint32_t posted = f.platform.clock().now();
    f.overlay.post(platform::utf8ToSjis("クイックセーブしました"));
    f.screen.refreshOverlay();
    EXPECT_EQ(f.front(), before) << "the notice was drawn into the front buffer";
    const std::array<int32_t, 4> box = f.differing();
    EXPECT_EQ(box[2], kWidth - FrameOverlay::kMargin) << "not at the right edge";
    EXPECT_EQ(box[1], FrameOverlay::kMargin) << "not at the top";
    EXPECT_GT(box[2] - box[0], 150) << "too narrow for its text";
    EXPECT_LT(box[3], 50);

    // A frame changed in a rectangle (under the notice too) is shown with the notice over
    // it, as a whole frame would be.
    const uint64_t since = f.screen.frames().frontVersion;
    fillRect(f.screen.frames().front, Rgb{0, 200, 0}, 100, 0, 200, 120);
    f.screen.frames().frontChanged();
    const platform::FrameRect changed{100, 0, 200, 120};
    f.screen.presentRects(since, std::span(&changed, 1));
    const std::vector<uint8_t> byRects = f.shown();
    f.screen.paint();
    EXPECT_EQ(f.shown(), byRects);
    EXPECT_EQ(f.differing(), box);

    // The pump, with nothing else due, wakes when the notice ends; the next turn shows the
    // frame without it.
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, NextDue(f.platform.clock().now())));
    EXPECT_GE(f.platform.clock().now(), posted + FrameOverlay::kNoticeMs);
    EXPECT_LT(f.platform.clock().now(), posted + FrameOverlay::kNoticeMs + 100);
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.shown(), f.front());
}

TEST(FrameOverlay, SkipAndAutoModeShowTheirMarkInTheTopLeftCornerWhileOn) {
    OverlayFixture f;
    InputState& input = f.pump.input();
    input.setSkipMode();
    f.screen.refreshOverlay();
    const std::array<int32_t, 4> skip = f.differing();
    EXPECT_EQ(skip[0], FrameOverlay::kMargin);
    EXPECT_EQ(skip[1], FrameOverlay::kMargin);
    EXPECT_LT(skip[2], 80);
    const std::vector<uint8_t> skipFrame = f.shown();

    input.setPendingAction(kActionAutoMode);
    input.poll(InputContext::Game, true, nullptr);
    ASSERT_TRUE(input.isAutoMode());
    f.screen.refreshOverlay();
    EXPECT_NE(f.shown(), skipFrame) << "AUTO looks like SKIP";
    EXPECT_NE(f.differing(), (std::array<int32_t, 4>{}));

    input.setNormalMode();
    f.screen.refreshOverlay();
    EXPECT_EQ(f.shown(), f.front());
}

// An author's reload empties the band; the lines that come after are drawn afresh, not
// from the plate of the lines before.
TEST(FrameOverlay, AClearedErrorBandShowsNothingUntilTheNextError) {
    OverlayFixture f;
    FrameOverlay band{f.platform.clock(), f.platform.fonts(), true};
    band.traced("start.txt:3: reason\n");
    const uint32_t first = band.lookAt(0, PlayMode::Normal).errors;
    EXPECT_NE(first, 0u);
    band.clearErrors();
    EXPECT_TRUE(band.errorLines().empty());
    EXPECT_EQ(band.lookAt(0, PlayMode::Normal).errors, 0u);
    band.traced("start.txt:4: reason\n");
    EXPECT_EQ(band.errorLines().size(), 1u);
    const uint32_t second = band.lookAt(0, PlayMode::Normal).errors;
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
}

} // namespace
} // namespace velmira
