// The memo's edit field on the whole engine, headless: while a page waits, the test opens
// the field through the Engine's instance (as the save/load screen does when the memo line
// is clicked), and the timeline types, confirms, cancels or quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "graphics/png_decoder.h"
#include "platform/encoding.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "ui/memo_editor.h"

namespace velmira {
namespace {

using platform::sjisToUtf8;
using platform::utf8ToSjis;
using test::TempGame;

struct MemoRun {
    test::RunReport report;
    platform::HeadlessPlatform platform;
    Trace trace;
    test::RecordingObserver events{platform};
    Engine engine;
    // The result of the edit opened on each page, by the page's text.
    std::vector<std::pair<std::string, std::optional<std::string>>> edits;
    // Whole frames presented while a field was open.
    uint32_t wholeFramesWhileEditing = 0;

    MemoRun(const TempGame& game, std::string_view timelineText, bool textEntry = true)
        : platform(report.options(
              platform::HeadlessOptions{.timeline = test::timeline(timelineText, game.dir()),
                                        .maxMs = 6000,
                                        .textEntry = textEntry})),
          engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                 events) {
        events.onPage = [this](const PageEvent& page) {
            if (page.kind != PageEvent::Kind::Shown) return;
            ASSERT_NE(engine.memoEdit(), nullptr);
            const uint32_t whole = platform.window().wholeFramesPresented();
            std::optional<std::string> memo = engine.memoEdit()->edit(utf8ToSjis("旧メモ"));
            wholeFramesWhileEditing += platform.window().wholeFramesPresented() - whole;
            if (memo) *memo = sjisToUtf8(*memo);
            edits.emplace_back(sjisToUtf8(page.text), memo);
        };
    }
};

void addPagesGame(const TempGame& game) {
    test::addGame(game, "one\n\ntwo\n\nthree\n\n.wait 1000000\n");
}

Rgb pixel(const Surface& s, int32_t x, int32_t y) {
    const uint8_t* p = s.row(y) + x * s.bytesPerPixel(); // blue, green, red
    return Rgb{p[2], p[1], p[0]};
}

TEST(MemoEditor, TypesConfirmsAndCancelsOverTheRunningGame) {
    TempGame game;
    addPagesGame(game);
    std::string longPaste;
    for (int i = 0; i < 150; ++i)
        longPaste += "灯"; // 300 bytes of Shift-JIS
    MemoRun run(game, "1000 text 灯台の記録\n"
                      "1100 shot typing.png\n"
                      "1150 click 150 530\n" // inside the field: the caret to its start
                      "1160 text [\n"
                      "1200 key Return\n"
                      "1300 shot after.png\n"
                      "1500 click 10 10\n" // page two: Escape keeps the old memo
                      "2000 text 消える\n"
                      "2100 key Escape\n"
                      "2500 click 10 10\n" // page three: a click elsewhere confirms
                      "3000 text " +
                          longPaste +
                          "\n"
                          "3100 click 10 10\n");
    run.engine.run();

    ASSERT_EQ(run.edits.size(), 3u);
    EXPECT_EQ(run.edits[0],
              (std::pair<std::string, std::optional<std::string>>{"one", "[旧メモ灯台の記録"}));
    EXPECT_EQ(run.edits[1].second, std::nullopt);
    ASSERT_TRUE(run.edits[2].second.has_value());
    const std::string cut = utf8ToSjis(*run.edits[2].second);
    EXPECT_EQ(cut, utf8ToSjis("旧メモ" + longPaste).substr(0, 256))
        << "cut at 256 bytes, which is a character boundary here";
    EXPECT_EQ(run.wholeFramesWhileEditing, 0u) << "typing presents only the field";
    // The click that confirmed the third memo was the field's: the page waited on until
    // the run ended.
    EXPECT_EQ(run.events.pages.back().kind, PageEvent::Kind::Left);

    const platform::FrameRect area = MemoEditor::kArea;
    const OwnedSurface typing = test::timelineShot(game, "typing.png");
    ASSERT_EQ(typing.width(), 800);
    // Right of the text the field is its background; over the text some pixels are white.
    EXPECT_EQ(pixel(typing, area.x + area.width - 2, area.y + 10), MemoEditor::kBackground);
    EXPECT_EQ(pixel(typing, area.x + 300, area.y), MemoEditor::kBackground);
    int white = 0;
    for (int32_t y = area.y; y < area.y + area.height; ++y)
        for (int32_t x = area.x + 2; x < area.x + 8 * MemoEditor::kTextSize; ++x)
            white += pixel(typing, x, y) == MemoEditor::kTextColour;
    EXPECT_GT(white, 40) << "the text is drawn in white";
    // Closed, the field gives back what it covered.
    const OwnedSurface after = test::timelineShot(game, "after.png");
    EXPECT_NE(pixel(after, area.x + area.width - 2, area.y + 10), MemoEditor::kBackground);
}

TEST(MemoEditor, AQuitRequestCancelsTheEditAndTheGameQuits) {
    TempGame game;
    addPagesGame(game);
    MemoRun run(game, "1000 text 途中\n1100 close\n");
    run.engine.run();
    ASSERT_EQ(run.edits.size(), 1u);
    EXPECT_EQ(run.edits[0].second, std::nullopt);
    EXPECT_EQ(run.engine.ending(), Engine::Ending::Quit);
    EXPECT_LT(run.platform.clock().now(), 2000u) << "the quit did not wait for --max-ms";
}

TEST(MemoEditor, WithoutTextEntryNothingPretendsToEdit) {
    TempGame game;
    addPagesGame(game);
    std::vector<std::string> traced;
    MemoRun run(game, "1000 text 無視\n", false);
    run.trace.setSink([&](std::string_view line) { traced.emplace_back(line); });
    run.engine.run();
    ASSERT_FALSE(run.edits.empty());
    EXPECT_EQ(run.edits[0].second, std::nullopt);
    EXPECT_TRUE(std::find(traced.begin(), traced.end(),
                          "memo: this platform cannot take typed text; the memo stays as it "
                          "is") != traced.end());
    EXPECT_TRUE(run.report.says("typed with no text field open: nothing took it"));
}

} // namespace
} // namespace velmira
