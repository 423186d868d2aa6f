// The whole engine on the headless platform, over a game a test built (TempGame): the
// platform, the trace, an observer that records what the engine reports and the Engine,
// not yet run, so that a test can prepare more before it calls engine.run().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine.h"
#include "graphics/png_decoder.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "resource/trace.h"
#include "support/game_fixture.h"
#include "support/run_report.h"
#include "ui/engine_observer.h"
#include "ui/report_lines.h"

namespace velmira::test {

// A timeline from its text; shots go below baseFolder.
inline platform::Timeline timeline(std::string_view text, const std::string& baseFolder = "/") {
    platform::Timeline t;
    std::string error;
    EXPECT_TRUE(platform::Timeline::parse(text, baseFolder, t, error)) << error;
    return t;
}

// A page event as the engine reported it, at the virtual time it came (texts in UTF-8).
struct RecordedPage {
    uint32_t ms = 0;
    PageEvent::Kind kind = PageEvent::Kind::Shown;
    std::string name, text;   // Shown only
    uint64_t clockMoves = 0;  // the virtual clock's moves so far (the main thread's turns)
    uint32_t framesShown = 0; // frames presented so far
};

// A choice menu as the engine reported it: the choices offered (texts and names in UTF-8)
// and the number taken (0: left without a choice; -1 while the menu is open).
struct RecordedChoice {
    uint32_t shownMs = 0, closedMs = 0;
    struct Offered {
        int32_t number = 0;
        std::string text, place;
        bool enabled = true;
        friend bool operator==(const Offered&, const Offered&) = default;
    };
    std::vector<Offered> offered;
    int32_t chosen = -1;
    // The numbers offered, in order.
    std::vector<int32_t> numbers() const {
        std::vector<int32_t> out;
        for (const Offered& o : offered)
            out.push_back(o.number);
        return out;
    }
};

// What the system screens reported, in order (voices in UTF-8).
struct RecordedScreenEvent {
    enum class Kind : uint8_t { HistoryOpened, VoiceReplayed, Closed };
    uint32_t ms = 0;
    Kind kind = Kind::HistoryOpened;
    std::string voice; // VoiceReplayed only
    bool played = false;
};

// Keeps what the engine reports, with the virtual time of each report. onPage, when set,
// hears each page as it happens (to look at the engine at that moment).
class RecordingObserver final : public EngineObserver {
  public:
    explicit RecordingObserver(platform::HeadlessPlatform& platform) : platform_(platform) {}

    void page(const PageEvent& event) override {
        pages.push_back({platform_.clock().now(), event.kind, platform::sjisToUtf8(event.name),
                         platform::sjisToUtf8(event.text), platform_.clock().moves(),
                         platform_.window().framesPresented()});
        if (onPage) onPage(event);
    }
    void choiceShown(std::span<const OfferedChoice> offered) override {
        RecordedChoice choice;
        choice.shownMs = platform_.clock().now();
        for (const OfferedChoice& o : offered)
            choice.offered.push_back(
                {o.number, platform::sjisToUtf8(o.text), platform::sjisToUtf8(o.place), o.enabled});
        choices.push_back(std::move(choice));
        if (onChoiceShown) onChoiceShown(choices.back());
    }
    void choiceChosen(int32_t number) override {
        if (choices.empty()) return;
        choices.back().chosen = number;
        choices.back().closedMs = platform_.clock().now();
    }

    // A save or load of a slot in the report's words: `saved slot 0`, `could not load slot 3`.
    void saved(int32_t slot, bool ok) override {
        slots.push_back({platform_.clock().now(), report::saved(slot, ok)});
    }
    void loaded(int32_t slot, bool ok) override {
        slots.push_back({platform_.clock().now(), report::loaded(slot, ok)});
    }
    // The save/load screen's own lines, among the saves and loads: `screen save opened`,
    // `slot 5 protected`, `slot 5 unprotected`, `slot 5 deleted`, `slot 5 memo "..."`.
    void slotScreenOpened(bool saveMode) override {
        slots.push_back({platform_.clock().now(), report::slotScreenOpened(saveMode)});
    }
    void slotProtected(int32_t slot, bool on) override {
        slots.push_back({platform_.clock().now(), report::slotProtected(slot, on)});
    }
    void slotDeleted(int32_t slot) override {
        slots.push_back({platform_.clock().now(), report::slotDeleted(slot)});
    }
    void memoWritten(int32_t slot, std::string_view memo) override {
        slots.push_back({platform_.clock().now(), report::memoWritten(slot, memo)});
    }
    void historyOpened() override {
        screens.push_back(
            {platform_.clock().now(), RecordedScreenEvent::Kind::HistoryOpened, {}, false});
        if (onHistoryOpened) onHistoryOpened();
    }
    void voiceReplayed(std::string_view voice, bool played) override {
        screens.push_back({platform_.clock().now(), RecordedScreenEvent::Kind::VoiceReplayed,
                           platform::sjisToUtf8(voice), played});
    }
    void screenClosed() override {
        screens.push_back({platform_.clock().now(), RecordedScreenEvent::Kind::Closed, {}, false});
    }
    void challenge(ChallengeEvent event) override {
        challenges.push_back({platform_.clock().now(), event});
        if (onChallenge) onChallenge(event);
    }

    std::vector<RecordedPage> pages;
    std::function<void(const PageEvent&)> onPage;
    std::vector<RecordedChoice> choices;
    // Hears each menu as it opens (to look at the engine at that moment).
    std::function<void(const RecordedChoice&)> onChoiceShown;
    struct SlotEvent {
        uint32_t ms = 0;
        std::string what;
    };
    std::vector<SlotEvent> slots;
    // The slot events' texts, in order.
    std::vector<std::string> slotLines() const {
        std::vector<std::string> out;
        for (const SlotEvent& e : slots)
            out.push_back(e.what);
        return out;
    }
    std::vector<RecordedScreenEvent> screens;
    // Hears the history open (to look at the engine at that moment).
    std::function<void()> onHistoryOpened;
    // The click challenges' events, with their virtual times.
    struct ChallengeRecord {
        uint32_t ms = 0;
        ChallengeEvent event = ChallengeEvent::Disabled;
    };
    std::vector<ChallengeRecord> challenges;
    // Hears each challenge event as it happens (to look at the engine at that moment).
    std::function<void(ChallengeEvent)> onChallenge;

  private:
    platform::HeadlessPlatform& platform_;
};

struct HeadlessEngine {
    RunReport report; // before the platform, which writes to it
    platform::HeadlessPlatform platform;
    Trace trace;
    RecordingObserver events{platform};
    Engine engine;

    // options: the platform's, but for the timeline, --max-ms and the log.
    HeadlessEngine(const TempGame& game, platform::Timeline t, uint32_t maxMs,
                   platform::HeadlessOptions options = {})
        : platform(report.options(withRun(std::move(options), std::move(t), maxMs))),
          engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                 events) {}

    static platform::HeadlessOptions withRun(platform::HeadlessOptions options,
                                             platform::Timeline t, uint32_t maxMs) {
        options.timeline = std::move(t);
        options.maxMs = maxMs;
        // Tests look at the last frame shown.
        options.keepEveryFrame = true;
        return options;
    }

    // The texts of the pages shown, in order.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const RecordedPage& p : events.pages)
            if (p.kind == PageEvent::Kind::Shown) out.push_back(p.text);
        return out;
    }
};

// The bytes of a shot the timeline wrote into the game folder (none when it is missing):
// two shots of the same frame are the same bytes.
inline std::vector<uint8_t> timelineShotFile(const TempGame& game, const std::string& name) {
    std::ifstream in(game.dir() + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A shot the timeline wrote into the game folder.
inline OwnedSurface timelineShot(const TempGame& game, const std::string& name) {
    const std::vector<uint8_t> png = timelineShotFile(game, name);
    OwnedSurface out;
    EXPECT_TRUE(decodePng(png.data(), png.size(), out)) << name;
    return out;
}

} // namespace velmira::test
