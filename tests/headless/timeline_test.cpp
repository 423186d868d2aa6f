/*
 * Tests that Timeline::parse turns each timeline line into an entry of a given kind, with its
 * queued events, numbers and paths, and that it rejects bad input with an error naming the line.
 * The remaining tests drive HeadlessPlatform on its virtual clock. Time moves only when the engine
 * sleeps, presents a frame, polls idly or waits. A poll at or after an entry's time fires that
 * entry: it either queues input events or feeds a queued answer, pad state, dialog step, menu
 * choice or text to the matching headless part. Report lines go through the platform's log to the
 * sink, prefixed with the clock's time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/headless_platform.h"
#include "platform/headless/timeline.h"
#include "resource/temp_dir.h"
#include "support/heap_use.h"
#include "support/run_report.h"

namespace velmira::platform {
namespace {

// Relative shot paths are joined to the base "/base". A parse failure fails the calling test with
// the error text, but the Timeline is still returned, so the caller's size checks catch it.
Timeline parseOk(std::string_view text) {
    Timeline t;
    std::string error;
    EXPECT_TRUE(Timeline::parse(text, "/base", t, error)) << error;
    return t;
}

TEST(Timeline, EventsBecomeQueueEvents) {
    // The comment line and the blank line give no entry, a "#" after the arguments starts a
    // comment, and a CR before the LF is accepted.
    const Timeline t = parseOk("# a comment line\n"
                               "\n"
                               "0 move 10 20\n"
                               "5 click 1 2   # trailing comment\n"
                               "5 rclick 3 4\r\n"
                               "6 wheel -2\n"
                               "7 key alt+Return\n"
                               "8 keydown Control_L\n"
                               "9 pad 8\n"
                               "9 padbutton 1 down\n"
                               "9 padaxis -100 50\n"
                               "10 shot out/a.png\n"
                               "11 shot /abs.png\n"
                               "12 close\n"
                               "13 answer no\n"
                               "14 menu 20\n"
                               "15 choose 2\n"
                               "16 text  灯台の 記録 # typed as it stands\n");
    // Eighteen source lines, less the comment line and the blank one, leave 16 entries in file
    // order.
    ASSERT_EQ(t.events.size(), 16u);
    EXPECT_EQ(t.events[15].kind, TimelineEvent::Kind::Text);
    // Only the one space after "text" is taken as a separator. Everything else up to the "#" is
    // kept untrimmed, so the leading space and the space before the comment both stay.
    EXPECT_EQ(t.events[15].path, " 灯台の 記録 ");
    EXPECT_EQ(t.events[14].kind, TimelineEvent::Kind::Choose);
    EXPECT_EQ(t.events[14].number, 2);
    EXPECT_EQ(t.events[0].line, 3);
    EXPECT_EQ(t.events[0].events[0].type, EventType::MouseMove);
    EXPECT_EQ(t.events[0].events[0].mouse().y, 20);

    // A click queues a move to the position first, so the press lands where the pointer is.
    const auto& click = t.events[1].events; // move, press, release at the position
    ASSERT_EQ(click.size(), 3u);
    EXPECT_EQ(click[1].type, EventType::MouseDown);
    EXPECT_EQ(click[2].type, EventType::MouseUp);
    EXPECT_EQ(click[2].mouse().x, 1);
    EXPECT_EQ(t.events[2].events[1].mouse().button, MouseButton::Right);
    EXPECT_EQ(t.events[3].events[0].wheel().notches, -2);

    // "key" queues a press and its release, each carrying the modifiers. "keydown", checked next,
    // queues the press alone.
    const auto& key = t.events[4].events;
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0].key().key, Key::Return);
    EXPECT_EQ(key[0].key().modifiers, kModAlt);
    EXPECT_EQ(key[1].type, EventType::KeyUp);
    ASSERT_EQ(t.events[5].events.size(), 1u);
    EXPECT_EQ(t.events[5].events[0].key().key, Key::ControlLeft);

    EXPECT_EQ(t.events[6].kind, TimelineEvent::Kind::PadPlug);
    EXPECT_EQ(t.events[6].number, 8);
    // Pad buttons are numbered from 1 in the text and stored from 0: "padbutton 1 down" gives
    // number 0.
    EXPECT_EQ(t.events[7].number, 0);
    EXPECT_TRUE(t.events[7].pressed);
    EXPECT_EQ(t.events[8].x, -100);
    EXPECT_EQ(t.events[9].kind, TimelineEvent::Kind::Shot);
    // A relative shot path is joined to the base passed to parse. An absolute one (next) is kept
    // as written.
    EXPECT_EQ(t.events[9].path, "/base/out/a.png");
    EXPECT_EQ(t.events[10].path, "/abs.png");
    EXPECT_EQ(t.events[11].events[0].type, EventType::CloseRequest);
    EXPECT_EQ(t.events[12].kind, TimelineEvent::Kind::Answer);
    EXPECT_FALSE(t.events[12].yes);
    EXPECT_EQ(t.events[13].kind, TimelineEvent::Kind::MenuAnswer);
    EXPECT_EQ(t.events[13].number, 20);
}

TEST(Timeline, MalformedLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"x click 1 2", "timeline:1: bad time 'x'"},
        {"0 close\n\n-1 close", "timeline:3: bad time '-1'"},
        {"5 close\n4 close", "timeline:2: time goes backwards"},
        {"0", "timeline:1: missing event"},
        {"0 jump", "timeline:1: unknown event 'jump'"},
        {"0 click 1", "timeline:1: 'click' takes 2 arguments"},
        {"0 click 1 2 3", "timeline:1: 'click' takes 2 arguments"},
        {"0 move a b", "timeline:1: bad coordinates"},
        {"0 key Return2", "timeline:1: unknown key 'Return2'"},
        {"0 key ctrl+", "timeline:1: unknown key 'ctrl+'"},
        {"0 wheel 0", "timeline:1: bad wheel amount"},
        {"0 padbutton 0 down", "timeline:1: bad pad button (1-32)"},
        {"0 padbutton 1 sideways", "timeline:1: padbutton needs down or up"},
        {"0 close now", "timeline:1: 'close' takes 0 arguments"},
        {"0 shot", "timeline:1: 'shot' takes 1 argument"},
        {"0 answer maybe", "timeline:1: answer needs yes or no"},
        {"0 padaxis 40000 0", "timeline:1: pad axis out of range (-32768 to 32767)"},
        {"0 trayclick 1 2", "timeline:1: 'trayclick' takes 0 arguments"},
        {"0 restore now", "timeline:1: 'restore' takes 0 arguments"},
        {"0 menu", "timeline:1: 'menu' takes 1 argument"},
        {"0 menu 29", "timeline:1: bad menu answer (0-28)"},
        {"0 menu -1", "timeline:1: bad menu answer (0-28)"},
        {"0 choose 0", "timeline:1: bad choice number (1 or more)"},
        {"0 text", "timeline:1: 'text' takes the text to type"},
        {"0 text # nothing", "timeline:1: 'text' takes the text to type"},
        {"99999999999 close", "timeline:1: bad time '99999999999'"},
        {"0 dialog", "timeline:1: dialog needs set, press, ok or cancel"},
        {"0 dialog open", "timeline:1: dialog needs set, press, ok or cancel"},
        {"0 dialog set bgmVolume", "timeline:1: 'dialog set' takes a control's name and a value"},
        {"0 dialog set bgmVolume loud", "timeline:1: bad dialog value 'loud'"},
        {"0 dialog press", "timeline:1: 'dialog press' takes a button's name"},
        {"0 dialog ok now", "timeline:1: 'dialog ok' takes no argument"},
    };
    for (const Case& c : cases) {
        Timeline t;
        std::string error;
        // The base is "/" here because no case gets far enough for a path to matter.
        EXPECT_FALSE(Timeline::parse(c.text, "/", t, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Builds options holding the parsed timeline and the run limit later tests call --max-ms. A parse
// failure fails the test, but the options are still returned.
HeadlessOptions withTimeline(std::string_view text, uint32_t maxMs = 0,
                             const std::string& base = "/") {
    HeadlessOptions options;
    std::string error;
    EXPECT_TRUE(Timeline::parse(text, base, options.timeline, error)) << error;
    options.maxMs = maxMs;
    return options;
}

// The clock starts at 0 and moves only through the calls below, never by wall time.
TEST(HeadlessPlatform, VirtualTimeAdvancesOnlyThroughTheEngine) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.window().create(4, 2));
    Clock& clock = p.clock();
    EXPECT_EQ(clock.now(), 0u);
    clock.sleep(5);
    EXPECT_EQ(clock.now(), 5u);
    const std::vector<uint8_t> frame(4 * 3 * 2, 7);
    // A stride of 12 is 4 pixels of 3 bytes. The frame is kept as lastFrame, and presenting costs
    // exactly FrameRecorder::kFrameMs of virtual time.
    EXPECT_TRUE(p.window().present(frame.data(), 12));
    EXPECT_EQ(clock.now(), 5u + FrameRecorder::kFrameMs);
    EXPECT_EQ(p.window().lastFrame(), frame);

    // A stride shorter than a row, or no pixels, shows nothing and takes no time.
    const std::vector<uint8_t> other(4 * 3 * 2, 9);
    // A stride of 11 is one byte short of a 12-byte row, so it is refused.
    EXPECT_FALSE(p.window().present(other.data(), 11));
    EXPECT_FALSE(p.window().present(nullptr, 12));
    EXPECT_EQ(p.window().lastFrame(), frame);
    EXPECT_EQ(clock.now(), 5u + FrameRecorder::kFrameMs);

    // A loop that only polls still moves time: 1 ms per kIdlePollsPerMs empty polls.
    Event e;
    // Here before is 5 + kFrameMs, with no pending empty polls.
    const uint32_t before = clock.now();
    for (uint32_t i = 0; i < TimelineEventQueue::kIdlePollsPerMs * 3; ++i)
        EXPECT_FALSE(p.events().poll(e));
    // Three times kIdlePollsPerMs empty polls give exactly 3 ms.
    EXPECT_EQ(clock.now(), before + 3);
    // Time that passes otherwise starts the count of empty polls afresh.
    for (uint32_t i = 0; i < TimelineEventQueue::kIdlePollsPerMs - 1; ++i)
        p.events().poll(e);
    // These kIdlePollsPerMs - 1 empty polls would complete a millisecond with one more poll. The
    // sleep resets the count, so the poll after it adds nothing: the total is before + 3 + 1.
    clock.sleep(1);
    p.events().poll(e);
    EXPECT_EQ(clock.now(), before + 4);
}

// Both entries fall due at 100. Nothing fires at 99, and the first poll at 149 releases all of
// them in timeline order.
TEST(HeadlessPlatform, TimelineEventsFireAtTheFirstPollAtOrAfterTheirTime) {
    HeadlessPlatform p(withTimeline("100 click 5 6\n100 close\n"));
    Event e;
    p.clock().sleep(99);
    EXPECT_FALSE(p.events().poll(e));
    p.clock().sleep(50);
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.type, EventType::MouseMove);
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.type, EventType::MouseDown);
    ASSERT_TRUE(p.events().poll(e));
    // This poll takes the click's MouseUp, which comes before the close that shares its time.
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.type, EventType::CloseRequest);
    EXPECT_FALSE(p.events().poll(e));
}

// wait() jumps the clock to the earliest of: the next timeline entry, the next timer tick and the
// --max-ms close at 5000.
TEST(HeadlessPlatform, BlockingWaitJumpsToTheNextDueEvent) {
    HeadlessPlatform p(withTimeline("700 key space\n", 5000));
    // Timer 0 ticks every 2000 ms from time 0.
    p.events().startTimer(0, 2000);
    Event e;
    ASSERT_TRUE(p.events().wait(e));
    EXPECT_EQ(e.type, EventType::KeyDown);
    EXPECT_EQ(p.clock().now(), 700u);
    // The key's release was queued with its press, so the clock stays at 700.
    ASSERT_TRUE(p.events().wait(e)); // the key's release, at once
    ASSERT_TRUE(p.events().wait(e));
    EXPECT_EQ(e.type, EventType::Timer);
    EXPECT_EQ(p.clock().now(), 2000u);
    ASSERT_TRUE(p.events().wait(e));
    // The next tick falls one full period after 2000.
    EXPECT_EQ(p.clock().now(), 4000u);
    p.events().stopTimer(0);
    ASSERT_TRUE(p.events().wait(e)); // --max-ms closes the run
    EXPECT_EQ(e.type, EventType::CloseRequest);
    EXPECT_EQ(p.clock().now(), 5000u);
    EXPECT_FALSE(p.events().wait(e)); // nothing can come any more
}

// waitFor(ms) reports whether an event is queued at the end without taking it. It moves the clock
// to whatever falls due first within the limit, or by the whole limit.
TEST(HeadlessPlatform, WaitingForAWhileStopsAtTheFirstThingDue) {
    HeadlessPlatform p(withTimeline("700 key space\n900 pad 4\n950 shot /dev/null/x.png\n", 5000));
    TimelineEventQueue& q = p.events();
    Event e;
    // An event already waiting: no time passes, and the event stays for poll().
    q.push(Event{EventType::Expose});
    EXPECT_TRUE(q.waitFor(100));
    EXPECT_EQ(p.clock().now(), 0u);
    ASSERT_TRUE(q.poll(e));
    EXPECT_EQ(e.type, EventType::Expose);
    // Nothing due within the time: the whole time passes in one move of the clock.
    const uint64_t moves = p.clock().moves();
    EXPECT_FALSE(q.waitFor(300));
    EXPECT_EQ(p.clock().now(), 300u);
    EXPECT_EQ(p.clock().moves(), moves + 1);
    // Input of the timeline ends it at its time.
    EXPECT_TRUE(q.waitFor(4000));
    EXPECT_EQ(p.clock().now(), 700u);
    while (q.poll(e)) {
    }
    // So does an entry that is no event but changes what the engine polls (the pad), and
    // any other entry (a shot): the engine looks again then, as its own poll would.
    EXPECT_FALSE(q.waitFor(4000));
    EXPECT_EQ(p.clock().now(), 900u);
    PadState pad;
    EXPECT_TRUE(p.pad()->read(pad));
    // The shot entry at 950 ends the wait as well, with no event queued.
    EXPECT_FALSE(q.waitFor(4000));
    EXPECT_EQ(p.clock().now(), 950u);
    // Timer ticks and the close at --max-ms.
    q.startTimer(2, 1000);
    EXPECT_TRUE(q.waitFor(4000));
    EXPECT_EQ(p.clock().now(), 1950u);
    ASSERT_TRUE(q.poll(e));
    EXPECT_EQ(e.type, EventType::Timer);
    q.stopTimer(2);
    // With the timer stopped, only the --max-ms close at 5000 remains, well inside the 10000 ms
    // allowed.
    EXPECT_TRUE(q.waitFor(10000));
    EXPECT_EQ(p.clock().now(), 5000u);
    ASSERT_TRUE(q.poll(e));
    EXPECT_EQ(e.type, EventType::CloseRequest);
    // After the close nothing more can fall due: the result is false and the clock stays at 5000.
    EXPECT_FALSE(q.waitFor(0));
    EXPECT_EQ(p.clock().now(), 5000u);
}

// Timer 3 has a 10 ms period. After 55 ms, five periods have passed, but they wait as a single
// tick.
TEST(HeadlessPlatform, TimerTicksMergeWhileOneWaits) {
    HeadlessPlatform p;
    p.events().startTimer(3, 10);
    p.clock().sleep(55);
    Event e;
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.timer().id, 3);
    EXPECT_FALSE(p.events().poll(e));
    // The next tick, at 60, is due after 10 more ms, so the merged ticks did not push the period
    // back.
    p.clock().sleep(10);
    EXPECT_TRUE(p.events().poll(e));

    // A tick that waits in the queue when its timer stops is not delivered.
    p.clock().sleep(10);
    p.events().push(Event{EventType::Expose}); // makes the poll stop at the first event
    ASSERT_TRUE(p.events().poll(e));           // the Expose; the tick now waits behind it
    // Stopping the timer removes its tick that was already queued behind the Expose.
    p.events().stopTimer(3);
    EXPECT_FALSE(p.events().poll(e));
}

TEST(HeadlessPlatform, TimersKeepTheirPeriodAcrossTheClocksWrapAround) {
    HeadlessPlatform p;
    // The clock now reads 0xFFFFFFF0, so the timer's first tick is due at 0xFFFFFFFA.
    p.clock().advance(0xFFFFFFFFu - 15); // 16 ms before the 32-bit clock wraps
    p.events().startTimer(1, 10);
    Event e;
    // 9 ms is one short of the period, so no tick yet.
    p.clock().sleep(9);
    EXPECT_FALSE(p.events().poll(e));
    p.clock().sleep(1);
    ASSERT_TRUE(p.events().poll(e)); // at 0xFFFFFFFA
    p.clock().sleep(10);             // past the wrap: now 4
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.timer().id, 1);
    EXPECT_EQ(p.clock().now(), 4u);
    // wait() jumps across the wrap to the next tick, not to a time long past.
    ASSERT_TRUE(p.events().wait(e));
    // 14 is 4 plus the 10 ms period: the next due time carried across the wrap along with the
    // clock.
    EXPECT_EQ(p.clock().now(), 14u);
}

// Both shots fall due at 10 and save the last presented frame. A shot that cannot be written is
// kept in failedShots with its path and timeline line, and the poll carries on.
TEST(HeadlessPlatform, ShotWritesTheLastPresentedFrame) {
    const test::TempDir temp;
    const std::string& dir = temp.path();
    HeadlessPlatform p(withTimeline("10 shot a.png\n10 shot missing-dir/b.png\n", 0, dir));
    ASSERT_TRUE(p.window().create(3, 2));
    const std::vector<uint8_t> frame(3 * 3 * 2, 0x80);
    // A stride of 9 is 3 pixels of 3 bytes.
    p.window().present(frame.data(), 9);
    Event e;
    p.events().poll(e);
    std::ifstream png(dir + "a.png", std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // Bytes 1 to 3 of a PNG file's signature read "PNG".
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    ASSERT_EQ(p.failedShots().size(), 1u);
    EXPECT_EQ(p.failedShots()[0].path, dir + "missing-dir/b.png");
    EXPECT_EQ(p.failedShots()[0].line, 2);
}

// Queued answers are used in order, one per question. With none queued a question is answered yes.
// Every question is recorded, including those given the default, which makes four. Each is
// reported with its time, text, caption and answer.
TEST(HeadlessPlatform, QuestionsTakeTheAnswersTheTimelineQueued) {
    test::RunReport report;
    HeadlessPlatform p(report.options(withTimeline("10 answer no\n20 answer yes\n")));
    EXPECT_TRUE(p.dialogs().askYesNo("caption", "before")); // nothing queued yet: Yes
    p.clock().sleep(25);
    Event e;
    p.events().poll(e); // both answers fall due
    EXPECT_FALSE(p.dialogs().askYesNo("caption", "first"));
    EXPECT_TRUE(p.dialogs().askYesNo("caption", "second"));
    EXPECT_TRUE(p.dialogs().askYesNo("caption", "third"));
    ASSERT_EQ(p.dialogs().questions().size(), 4u);
    EXPECT_EQ(p.dialogs().questions()[1].text, "first");
    EXPECT_FALSE(p.dialogs().questions()[1].answeredYes);
    EXPECT_EQ(report.last(), "25 ms: question \"third\" (caption) answered yes");
}

TEST(HeadlessPlatform, PadFollowsTheTimeline) {
    HeadlessPlatform p(
        withTimeline("10 pad 4\n10 padbutton 2 down\n10 padbutton 9 down\n10 padaxis -32768 32767\n"
                     "20 padbutton 2 up\n30 pad 0\n"));
    ASSERT_NE(p.pad(), nullptr);
    PadState state;
    EXPECT_FALSE(p.pad()->read(state)); // not plugged in yet
    Event e;
    p.clock().sleep(10);
    p.events().poll(e);
    ASSERT_TRUE(p.pad()->read(state));
    // "pad 4" plugs in a pad with four buttons.
    EXPECT_EQ(state.buttonCount, 4);
    // Button 2 is bit 1. Button 9 is beyond the pad's four buttons and is dropped.
    EXPECT_EQ(state.buttons, 0b10u); // button 9 is not on a pad of four
    // Axes are shifted by 32768: -32768 reads as 0 and 32767 as 65535.
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 65535);
    p.clock().sleep(10);
    p.events().poll(e);
    ASSERT_TRUE(p.pad()->read(state));
    // "padbutton 2 up" at 20 clears bit 1 again.
    EXPECT_EQ(state.buttons, 0u);
    p.clock().sleep(10);
    p.events().poll(e);
    // "pad 0" at 30 unplugs the pad, so read fails again.
    EXPECT_FALSE(p.pad()->read(state));
}

// Takes every event waiting now.
std::vector<EventType> drain(HeadlessPlatform& p) {
    std::vector<EventType> types;
    Event e;
    // Stops at the first poll with nothing left. An empty poll can move the clock by at most a
    // millisecond's share of idle polls.
    while (p.events().poll(e))
        types.push_back(e.type);
    return types;
}

// A tray click that falls due while no icon is shown is dropped, not kept for later: the second
// click alone reaches the queue.
TEST(HeadlessPlatform, TrayClicksReachTheQueueOnlyWhileTheIconIsShown) {
    HeadlessPlatform p(withTimeline("10 trayclick\n20 trayclick\n"));
    ASSERT_NE(p.trayIcon(), nullptr);
    p.clock().sleep(10);
    EXPECT_EQ(drain(p), std::vector<EventType>{}) << "no icon yet";
    ASSERT_TRUE(p.trayIcon()->add(IconImage{"game", 1, 1, {0, 0, 0, 255}}, "Tamsk"));
    EXPECT_EQ(p.trayIcon()->tip(), "Tamsk");
    p.clock().sleep(10);
    EXPECT_EQ(drain(p), std::vector<EventType>{EventType::TrayClick});
    p.trayIcon()->remove();
    EXPECT_FALSE(p.trayIcon()->shown());

    HeadlessOptions noTray;
    noTray.tray = false;
    // With the tray turned off in the options, the platform has no tray icon object at all.
    EXPECT_EQ(HeadlessPlatform(std::move(noTray)).trayIcon(), nullptr);
}

// Minimising queues Minimise then Deactivate. A restore entry brings a minimised or hidden window
// back, queuing Restore, Activate and Expose and making it visible. A restore when the window is
// already shown queues and reports nothing.
TEST(HeadlessPlatform, RestoreBringsAMinimisedOrHiddenWindowBack) {
    test::RunReport report;
    HeadlessPlatform p(report.options(withTimeline("10 restore\n20 restore\n30 restore\n")));
    FrameRecorder& w = p.window();
    ASSERT_TRUE(w.create(8, 8));
    w.show();
    drain(p);
    w.minimise();
    EXPECT_TRUE(w.minimised());
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(drain(p), (std::vector<EventType>{EventType::Minimise, EventType::Deactivate}));
    p.clock().sleep(10);
    EXPECT_EQ(drain(p),
              (std::vector<EventType>{EventType::Restore, EventType::Activate, EventType::Expose}));
    EXPECT_TRUE(w.visible());
    w.hide();
    EXPECT_FALSE(w.visible());
    drain(p);
    p.clock().sleep(10);
    drain(p);
    EXPECT_TRUE(w.visible());
    // Restoring a window that is there already changes nothing.
    p.clock().sleep(10);
    EXPECT_EQ(drain(p), std::vector<EventType>{});
    // The last report line is the restore at 20, which proves the one at 30 wrote nothing.
    EXPECT_EQ(report.last(), "20 ms: window restored");
}

// Menu answers are used in order, one per track call. An answer is returned only when it is an
// item's id, so 0 and 5 both give 0, and 5 is reported as no item. With nothing queued the menu is
// dismissed.
TEST(HeadlessPlatform, PopupMenusTakeTheAnswersTheTimelineQueued) {
    test::RunReport report;
    HeadlessPlatform p(report.options(withTimeline("10 menu 21\n10 menu 0\n10 menu 5\n")));
    ASSERT_NE(p.popupMenu(), nullptr);
    const std::vector<PopupMenuItem> items = {
        {21, "Load\tEND", false}, {0, "", false}, {27, "Window", true}};
    EXPECT_EQ(p.popupMenu()->track(items, 3, 4), 0) << "nothing queued yet: dismissed";
    p.clock().sleep(10);
    drain(p);
    EXPECT_EQ(p.popupMenu()->track(items, 3, 4), 21);
    // The report lists each item by id and label up to its tab, shows a separator as "-" and a
    // checked item with "[x]", then the choice.
    EXPECT_EQ(report.last(), "10 ms: popup menu at 3,4: 21 Load | - | 27 Window [x]; chose 21");
    EXPECT_EQ(p.popupMenu()->track(items, 3, 4), 0);
    EXPECT_EQ(p.popupMenu()->track(items, 3, 4), 0) << "5 is no item of this menu";
    EXPECT_EQ(report.last(),
              "10 ms: popup menu at 3,4: 21 Load | - | 27 Window [x]; dismissed (5 is no item)");
    // shown() records every tracked menu with its answer, including the dismissed ones: four
    // calls.
    ASSERT_EQ(p.popupMenu()->shown().size(), 4u);
    EXPECT_EQ(p.popupMenu()->shown()[1].answer, 21);
}

// A form of one page: a slider, a check, a radio, a disabled list, a button in a disabled
// group, a button and a label; the handler records what it was told and renames the button.
struct RecordingHandler final : FormHandler {
    std::vector<std::string> heard;
    void changed(Form&, std::string_view name, int32_t value) override {
        heard.push_back(std::string(name) + "=" + std::to_string(value));
    }
    void pressed(Form& form, std::string_view name) override {
        heard.push_back("press " + std::string(name));
        // controls[4] is the playBgm button in smallForm. Renaming it checks that the dialog
        // reports a button's new text after a press.
        form.pages[0].groups[0].controls[4].text = "停止";
    }
    void tick(Form&) override { heard.push_back("tick"); }
};

// The handler and the test rely on the index order in group "g": slider 0, check 1, radio 2, list
// 3, button 4, label 5. The "off" group is built disabled, and so is the list.
Form smallForm() {
    FormControl slider{FormControlKind::Slider, "bgmVolume", "", "", 0, 100};
    FormControl check{FormControlKind::Check, "bgmOn", "", "ＢＧＭ"};
    FormControl radio{FormControlKind::Radio, "font", "フォント"};
    radio.options = {{0, "混合"}, {1, "明朝"}, {2, "ゴシック"}};
    FormControl list{FormControlKind::Choice, "buttonActions[16]", "F12"};
    list.options = {{0, "（なし）"}};
    list.enabled = false;
    FormControl play{FormControlKind::Button, "playBgm", "", "再生"};
    FormControl label{FormControlKind::Label, "padStatus", "パッド ：", ""};
    FormGroup off{"off", {FormControl{FormControlKind::Button, "copy", "", "コピー"}}, false};
    return Form{
        "コンフィグ",
        "OK",
        "キャンセル",
        {FormPage{"基本設定", {FormGroup{"g", {slider, check, radio, list, play, label}}, off}}}};
}

// Dialog steps are queued in order. Each run takes steps until it reaches an ok or cancel. A step
// that cannot be made is reported with its reason and timeline line and never reaches the handler.
// Steps after the ok wait for the next run.
TEST(HeadlessPlatform, FormDialogsTakeTheQueuedStepsUntilOkOrCancel) {
    test::RunReport report;
    HeadlessPlatform p(report.options(withTimeline("5 dialog set bgmVolume 80\n"
                                                   "5 dialog set bgmVolume 101\n"
                                                   "5 dialog set font 3\n"
                                                   "5 dialog set font 2\n"
                                                   "5 dialog set bgmOn 2\n"
                                                   "5 dialog set buttonActions[16] 0\n"
                                                   "5 dialog set nothing 1\n"
                                                   "5 dialog set playBgm 1\n"
                                                   "5 dialog press copy\n"
                                                   "5 dialog press font\n"
                                                   "5 dialog press playBgm\n"
                                                   "5 dialog ok\n"
                                                   "5 dialog set bgmOn 0\n"
                                                   "5 dialog cancel\n"
                                                   "5 dialog set bgmOn 1\n")));
    ASSERT_NE(p.formDialog(), nullptr);
    // All steps fall due at 5 and are queued by the poll in drain.
    p.clock().sleep(5);
    drain(p);
    Form form = smallForm();
    RecordingHandler handler;
    const size_t before = report.lines.size();
    EXPECT_EQ(p.formDialog()->run(form, handler), FormResult::Ok);
    // Only the three valid steps reach the handler, and run() never called tick here.
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"bgmVolume=80", "font=2", "press playBgm"}));
    // 80 is inside the slider's range 0 to 100, while 101 was rejected.
    EXPECT_EQ(form.pages[0].groups[0].controls[0].value, 80);
    EXPECT_EQ(form.pages[0].groups[0].controls[2].value, 2);
    EXPECT_EQ(
        std::vector<std::string>(report.lines.begin() + static_cast<std::ptrdiff_t>(before),
                                 report.lines.end()),
        (std::vector<std::string>{
            "5 ms: dialog \"コンフィグ\" opened",
            "5 ms: dialog set bgmVolume 80",
            "5 ms: dialog set bgmVolume 101 not made: 101 is outside bgmVolume's range 0-100 "
            "(timeline line 2)",
            "5 ms: dialog set font 3 not made: 3 is no option of font (0, 1, 2) (timeline line 3)",
            "5 ms: dialog set font 2 (ゴシック)",
            "5 ms: dialog set bgmOn 2 not made: bgmOn is a check box: 0 or 1 (timeline line 5)",
            "5 ms: dialog set buttonActions[16] 0 not made: buttonActions[16] is disabled "
            "(timeline line 6)",
            "5 ms: dialog set nothing 1 not made: the dialog has no control nothing (timeline "
            "line 7)",
            "5 ms: dialog set playBgm 1 not made: playBgm is not a control that takes a value "
            "(timeline line 8)",
            "5 ms: dialog press copy not made: copy is disabled (timeline line 9)",
            "5 ms: dialog press font not made: font is not a button (timeline line 10)",
            "5 ms: dialog press playBgm (再生)",
            "5 ms: dialog button playBgm now reads 停止",
            "5 ms: dialog \"コンフィグ\" closed: ok",
        }));

    // The next dialog takes the steps after the ok; the one after that has no ok or cancel.
    RecordingHandler second;
    // This run takes the "set bgmOn 0" and the cancel. The "set bgmOn 1" after the cancel is left
    // for the third run.
    EXPECT_EQ(p.formDialog()->run(form, second), FormResult::Cancel);
    EXPECT_EQ(second.heard, std::vector<std::string>{"bgmOn=0"});
    RecordingHandler third;
    // The third run finds no ok or cancel among its steps, so it closes as cancelled and reports
    // why.
    EXPECT_EQ(p.formDialog()->run(form, third), FormResult::Cancel);
    EXPECT_EQ(
        report.last(),
        "5 ms: dialog \"コンフィグ\" closed: cancel (the timeline queued no dialog ok or cancel)");
    // opened() counts every run of the dialog, whatever its result.
    EXPECT_EQ(p.formDialog()->opened(), 3);
}

// Text that falls due while no field is open is dropped and reported with its timeline line. Once
// start() has opened a field, text arrives as a TextInput event.
TEST(HeadlessPlatform, TypedTextReachesOnlyAnOpenField) {
    test::RunReport report;
    HeadlessPlatform p(report.options(withTimeline("10 text early\n20 text 灯台\n")));
    TextEntry* entry = p.textEntry();
    ASSERT_NE(entry, nullptr);
    p.clock().sleep(10);
    EXPECT_EQ(drain(p), std::vector<EventType>{});
    EXPECT_EQ(report.last(),
              "10 ms: text of timeline line 1 typed with no text field open: nothing took it");
    // The report gives the field's rectangle as x,y followed by width x height.
    entry->start(FrameRect{148, 522, 609, 20});
    EXPECT_EQ(report.last(), "10 ms: text field opened at 148,522 (609 x 20)");
    p.clock().sleep(10);
    Event e;
    ASSERT_TRUE(p.events().poll(e));
    ASSERT_EQ(e.type, EventType::TextInput);
    EXPECT_EQ(e.text().text, "灯台");
    entry->stop();
    EXPECT_EQ(report.last(), "20 ms: text field closed");
}

// With no window a mouse move queues nothing. With one, moves are clamped into the window: on 8 by
// 6, the move to (20, -5) becomes (7, 0).
TEST(HeadlessPlatform, MovingTheMouseQueuesAMoveInsideTheWindow) {
    test::RunReport report;
    HeadlessPlatform p(report.options());
    p.window().moveMouse(1, 1);
    EXPECT_EQ(drain(p), std::vector<EventType>{}) << "no window";
    ASSERT_TRUE(p.window().create(8, 6));
    const size_t logged = report.lines.size();
    p.window().moveMouse(3, 4);
    p.window().moveMouse(20, -5);
    Event e;
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(e.type, EventType::MouseMove);
    EXPECT_EQ(std::pair(e.mouse().x, e.mouse().y), std::pair(3, 4));
    ASSERT_TRUE(p.events().poll(e));
    EXPECT_EQ(std::pair(e.mouse().x, e.mouse().y), std::pair(7, 0)) << "clamped to the window";
    // No report line counts here: moving the mouse is never logged.
    EXPECT_EQ(report.lines.size(), logged);
}

TEST(HeadlessPlatform, TheReportGoesOutLineByLineAndNothingStays) {
    // Skipping long pages writes a line per page for as long as the run lasts: each goes to
    // the sink as it comes, in order and with its time, and the log keeps none of them.
    test::RunReport report;
    // report.options() routes the log to report.lines, each line prefixed with the time.
    HeadlessPlatform traced(report.options());
    traced.log().write("first");
    traced.clock().sleep(7);
    traced.log().write("second");
    EXPECT_EQ(report.lines, (std::vector<std::string>{"0 ms: first", "7 ms: second"}));

    size_t counted = 0;
    HeadlessOptions counting;
    // Each non-empty line adds one, so a total of 50000 proves that every write reached the sink
    // exactly once.
    counting.log = [&counted](std::string_view line) { counted += !line.empty(); };
    HeadlessPlatform withSink(std::move(counting));
    HeadlessPlatform withoutSink;
    const std::string page = "message \"" + std::string(200, 'x') + "\"";
    for (HeadlessPlatform* p : {&withSink, &withoutSink}) {
        // The heap is measured per platform, so the version without a sink is checked on its own:
        // writes must not pile up there either.
        const auto before = static_cast<int64_t>(test::heapInUse());
        for (int i = 0; i < 50000; ++i)
            p->log().write(page);
        EXPECT_LT(static_cast<int64_t>(test::heapInUse()) - before, 1 << 20);
    }
    EXPECT_EQ(counted, 50000u);
}

// repaint() fails until a frame has been presented and then counts each call. The report logs full
// screen, a hidden cursor and the icon by its name, at 16 ms: the one present moved the clock from
// 0 by kFrameMs.
TEST(HeadlessPlatform, WindowStateChangesAreLogged) {
    test::RunReport report;
    HeadlessPlatform p(report.options());
    FrameRecorder& w = p.window();
    ASSERT_TRUE(w.create(8, 8));
    EXPECT_FALSE(w.repaint()) << "nothing presented yet";
    const std::vector<uint8_t> frame(8 * 8 * 3);
    ASSERT_TRUE(w.present(frame.data(), 8 * 3));
    EXPECT_TRUE(w.repaint());
    EXPECT_EQ(w.repaints(), 1u);
    EXPECT_TRUE(w.setFullScreen(true));
    w.setCursorVisible(false);
    const IconImage icon{"notepad", 1, 1, {0, 0, 0, 255}};
    w.setIcon({&icon, 1});
    // The last three report lines are the three window changes just made.
    std::vector<std::string> tail(report.lines.end() - 3, report.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"16 ms: full screen", "16 ms: cursor hidden",
                                              "16 ms: icon notepad"}));
    EXPECT_EQ(w.width(), 8) << "frames keep the frame size in full screen";
}

} // namespace
} // namespace velmira::platform
