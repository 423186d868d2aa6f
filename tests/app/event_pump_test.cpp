// The pumps over the headless platform: when the turn handler runs (the engine writes its
// flag files there), idling, and what a waiting pump makes of keys, clicks and the pad.
#include "app/event_pump.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/engine_run.h"
#include "window_fixture.h"

namespace velmira {
namespace {

struct Fixture : test::WindowFixture {
    int turns = 0;
    int blockingTurns = 0;
    EventPump pump{platform.events(),
                   platform.clock(),
                   window,
                   preferences,
                   platform.pad(),
                   nullptr,
                   nullptr,
                   [this](PumpTurn turn) {
                       ++turns;
                       if (turn == PumpTurn::Blocking) ++blockingTurns;
                   }};
};

TEST(EventPump, TheTurnHandlerRunsBeforeInputAndWaitsButNotOnEmptyLooks) {
    Fixture f;
    // The step loop looks once per script line: with nothing waiting, no turn.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(f.pump.pumpEvents());
    EXPECT_EQ(f.turns, 0);
    // The main loop's idle between restarts lets a millisecond pass without a turn.
    const uint32_t before = f.platform.clock().now();
    ASSERT_TRUE(f.pump.idle());
    EXPECT_EQ(f.platform.clock().now(), before + 1);
    EXPECT_EQ(f.turns, 0);

    // Events waiting: one turn for the whole drain, before the first is handled.
    f.platform.events().push(platform::Event{platform::EventType::Expose});
    f.platform.events().push(platform::Event{platform::EventType::Expose});
    ASSERT_TRUE(f.pump.pumpEvents());
    EXPECT_EQ(f.turns, 1);

    // Every turn of a waiting loop, idling or not.
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::Yes));
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.turns, 3);
    EXPECT_EQ(f.blockingTurns, 0);

    // Before the pump blocks, the handler is told so: waiting for one event, and idling
    // while the window is minimised.
    f.platform.events().push(platform::Event{platform::EventType::Expose});
    ASSERT_TRUE(f.pump.pumpOneEvent());
    EXPECT_EQ(f.blockingTurns, 1);
    ASSERT_TRUE(f.window.create());
    f.platform.window().minimise();
    f.platform.events().push(platform::Event{platform::EventType::Expose});
    ASSERT_TRUE(f.pump.idle());
    EXPECT_EQ(f.blockingTurns, 2);
    EXPECT_EQ(f.turns, 5);
}

TEST(EventPump, QuitEndsEveryPumpAndIsSeenOnce) {
    Fixture f;
    f.platform.events().postQuit();
    f.platform.events().push(platform::Event{platform::EventType::Expose});
    EXPECT_FALSE(f.pump.pumpEvents());
    EXPECT_TRUE(f.pump.quitSeen());
    EXPECT_FALSE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::Yes));
    EXPECT_FALSE(f.pump.pumpOneEvent());
    EXPECT_FALSE(f.pump.idle());
    platform::Event e;
    EXPECT_TRUE(f.platform.events().poll(e)); // what came after the quit event stays queued
    EXPECT_EQ(e.type, platform::EventType::Expose);
}

// One waiting turn in the context after the events: the pending action it leaves.
int32_t actionAfter(InputContext context, std::initializer_list<platform::Event> events) {
    Fixture f;
    for (const platform::Event& e : events)
        f.platform.events().push(e);
    EXPECT_TRUE(f.pump.pumpAndPollInput(context, IdleSleep::No));
    return f.pump.input().pendingAction();
}

TEST(EventPump, WaitingTurnsTranslateInputForTheirContext) {
    using platform::EventType;
    using platform::Key;
    const auto key = [](Key k, uint8_t modifiers = 0) {
        return platform::keyEvent(EventType::KeyDown, k, modifiers);
    };
    const auto up = [](platform::MouseButton b) {
        return platform::mouseEvent(EventType::MouseUp, 1, 1, b);
    };
    struct Case {
        const char* what;
        platform::Event event;
        int32_t game, choice, screen;
    };
    const Case cases[] = {
        {"Enter", key(Key::Return), 2, 2, 2},
        {"Tab", key(Key::Tab), 12, 12, 3},
        {"Alt alone is swallowed", key(Key::AltLeft, platform::kModAlt), 0, 0, 0},
        {"right button", up(platform::MouseButton::Right), 11, 11, 3},
        {"middle button", up(platform::MouseButton::Middle), 22, 22, 3},
        {"wheel away", platform::wheelEvent(1, 1, 1), 14, 14, 9},
        {"wheel toward", platform::wheelEvent(-1, 1, 1), 4, 4, 10},
        {"space", key(Key::Space), 2, 2, 2},
        {"F5 unassigned", key(Key::F5), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(actionAfter(InputContext::Game, {c.event}), c.game);
        EXPECT_EQ(actionAfter(InputContext::ChoiceMenu, {c.event}), c.choice);
        EXPECT_EQ(actionAfter(InputContext::SystemScreen, {c.event}), c.screen);
    }
}

TEST(EventPump, ShortcutsGoNoFurtherAndTheMainLoopHasNone) {
    Fixture f;
    ASSERT_TRUE(f.window.create());
    // Alt+Return is the action 26 for the waiting code, not a key the window sees.
    f.platform.events().push(
        platform::keyEvent(platform::EventType::KeyDown, platform::Key::Return, platform::kModAlt));
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.pump.input().pendingAction(), kActionToggleScreen);
    EXPECT_FALSE(f.window.fullScreen());
    // The main loop's pump dispatches keys without shortcuts.
    f.pump.input().clearPendingAction();
    f.platform.events().push(platform::keyEvent(platform::EventType::KeyDown, platform::Key::Tab));
    ASSERT_TRUE(f.pump.pumpEvents());
    EXPECT_EQ(f.pump.input().pendingAction(), 0);
}

TEST(EventPump, ThePadIsPolledWhileNothingElseIsPending) {
    Fixture f;
    f.platform.pad()->plug(4);
    f.platform.pad()->setAxes(-32768, 0);
    f.platform.pad()->setButton(0, true);
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.pump.input().pendingAction(), kActionLeft);
    f.pump.input().clearPendingAction();
    // A click pending: the pad waits.
    f.platform.events().push(platform::mouseEvent(platform::EventType::MouseDown, 1, 1));
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.pump.input().pendingAction(), kActionClick);
    f.pump.input().clearPendingAction();
    // Button 1 is OK by default.
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.pump.input().pendingAction(), kActionOk);
    f.pump.input().clearPendingAction();
    ASSERT_TRUE(f.pump.pumpAndPollInput(InputContext::Game, IdleSleep::No));
    EXPECT_EQ(f.pump.input().pendingAction(), 0) << "held: nothing new";
}

TEST(EventPump, AWaitingTurnIdlesUntilItsDueTimeUnlessAnEventComesFirst) {
    test::WindowFixture timeline(
        platform::HeadlessOptions{test::timeline("300 click 5 5\n500 pad 4\n"), 0});
    int turns = 0;
    EventPump pump{timeline.platform.events(),
                   timeline.platform.clock(),
                   timeline.window,
                   timeline.preferences,
                   timeline.platform.pad(),
                   nullptr,
                   nullptr,
                   [&turns](PumpTurn) { ++turns; }};
    platform::VirtualClock& clock = timeline.platform.clock();

    // Due at the next turn, with nothing presented yet: one refresh (60 Hz) from now.
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, NextDue::nextTurn(clock.now())));
    EXPECT_EQ(clock.now(), 16u);
    // After a present the turns keep to the refresh slots, 16 or 17 ms apart.
    pump.pacer().presented(clock.now());
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, NextDue::nextTurn(clock.now())));
    EXPECT_EQ(clock.now(), 32u);
    pump.pacer().presented(clock.now());
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, NextDue::nextTurn(clock.now())));
    EXPECT_EQ(clock.now(), 49u);
    // Due in 200 ms: one turn, blocked until then at once, the handler run before blocking.
    NextDue due(clock.now());
    due.at(249);
    turns = 0;
    uint64_t moves = clock.moves();
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, due));
    EXPECT_EQ(clock.now(), 249u);
    EXPECT_EQ(clock.moves(), moves + 1);
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(pump.input().pendingAction(), 0);
    // A click comes before the due time: the turn ends with it.
    due = NextDue(clock.now());
    due.at(1000);
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, due));
    EXPECT_EQ(clock.now(), 300u);
    EXPECT_EQ(pump.input().pendingAction(), kActionClick);
    pump.input().clearPendingAction();
    // The pad is plugged in at 500 (no event): the wait ends there, and from then on the
    // pad is polled once a refresh.
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, due));
    EXPECT_EQ(clock.now(), 500u);
    ASSERT_TRUE(pump.pumpAndPollInput(InputContext::Game, due));
    EXPECT_EQ(clock.now(), 516u);
}

TEST(FramePacer, AtMostOnePresentPerRefreshOnAGridThatRestsWithTheScene) {
    struct Case {
        int32_t hz, expectedRate, presentsInASecond;
    };
    // Unknown rates are 60 Hz; a present as soon as allowed gives the display's rate.
    for (const Case c : {Case{60, 60, 60}, Case{0, 60, 60}, Case{-5, 60, 60}, Case{144, 144, 144},
                         Case{75, 75, 75}, Case{5000, 60, 60}}) {
        FramePacer pacer;
        pacer.setRefreshRate(c.hz);
        EXPECT_EQ(pacer.refreshRate(), c.expectedRate) << c.hz;
        const uint32_t start = 0xFFFFFF00u; // across the clock's wrap-around
        uint32_t now = start;
        int presents = 0;
        uint32_t last = 0;
        while (platform::elapsed(start, pacer.nextSlot(now)) < 1000) {
            now = pacer.nextSlot(now);
            if (presents > 0) {
                const uint32_t gap = now - last;
                EXPECT_GE(gap, static_cast<uint32_t>(1000 / c.expectedRate)) << c.hz;
                EXPECT_LE(gap, static_cast<uint32_t>(1000 / c.expectedRate + 1)) << c.hz;
            }
            pacer.presented(now);
            last = now;
            ++presents;
        }
        EXPECT_EQ(presents, c.presentsInASecond) << c.hz;
    }
    // A present more than a refresh late anchors the grid there; a loop that presented
    // nothing in its slot turns a refresh later.
    FramePacer pacer;
    pacer.presented(100);
    EXPECT_EQ(pacer.nextSlot(105), 116u);
    EXPECT_EQ(pacer.nextTurnAt(105), 116u);
    EXPECT_EQ(pacer.nextTurnAt(120), 136u);
    pacer.presented(500);
    EXPECT_EQ(pacer.nextSlot(500), 516u);
}

} // namespace
} // namespace velmira
