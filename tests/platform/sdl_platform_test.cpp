// The window backend without a display: SDL's dummy video driver stands in for X11.
#ifdef VELMIRA_HAVE_SDL

#include "platform/sdl/sdl_platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/gtk/gtk_form_dialog.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/single_instance.h"

namespace velmira::platform {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Takes events until one of the given type arrives; the others are returned in order.
std::vector<EventType> waitUntil(EventQueue& events, EventType wanted) {
    std::vector<EventType> before;
    Event e;
    while (events.wait(e) && e.type != wanted)
        before.push_back(e.type);
    return before;
}

TEST(SdlPlatform, WithoutVideoTheWindowFailsButEventsWork) {
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    SdlPlatform platform;
    EXPECT_FALSE(platform.videoAvailable());
    EXPECT_FALSE(platform.window().create(800, 600));
    EXPECT_FALSE(platform.window().exists());
    EXPECT_FALSE(platform.window().present(nullptr, 0)); // harmless without a window

    platform.events().postClose();
    platform.events().postQuit();
    Event e;
    ASSERT_TRUE(platform.events().poll(e));
    EXPECT_EQ(e.type, EventType::CloseRequest);
    ASSERT_TRUE(platform.events().poll(e));
    EXPECT_EQ(e.type, EventType::Quit);
    EXPECT_FALSE(platform.events().poll(e));

    // Fonts need no display either.
    EXPECT_NE(platform.fonts().createFont(kFaceGothic, 24, 400), nullptr);
}

TEST(SdlPlatform, WaitingForAWhileEndsWithAnEventAndLeavesItInTheQueue) {
    SdlPlatform platform;
    EventQueue& events = platform.events();
    Event e;
    while (events.poll(e)) {
    }
    // Waits until the event is there (SDL may wake it for events of its own first), then
    // poll() has it.
    const auto waitedFor = [&events](EventType wanted) {
        Event got;
        for (int wakes = 0; wakes < 100; ++wakes) {
            if (!events.waitFor(60000)) return false; // a minute without one
            while (events.poll(got))
                if (got.type == wanted) return true;
        }
        return false;
    };
    events.postClose();
    EXPECT_TRUE(waitedFor(EventType::CloseRequest));
    // A timer's tick ends the wait long before its end.
    events.startTimer(4, 10);
    EXPECT_TRUE(waitedFor(EventType::Timer));
    events.stopTimer(4);
}

TEST(SdlPlatform, TerminationSignalEndsThePumpsWithoutAQuestion) {
    // A kill or a logout must not wait on the quit question: SIGTERM arrives as Quit,
    // never as a close request.
    SdlPlatform platform;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(waitUntil(platform.events(), EventType::Quit), std::vector<EventType>{});
}

TEST(SdlPlatform, WindowOnTheDummyDriver) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    SdlPlatform platform;
    ASSERT_TRUE(platform.videoAvailable());
    Window& window = platform.window();
    EXPECT_FALSE(window.create(0, 600));
    ASSERT_TRUE(window.create(64, 48));
    EXPECT_FALSE(window.create(64, 48)) << "one main window only";
    window.setTitle("\xe9\xbb\x84\xe6\x98\x8f"); // 黄昏
    window.show();
    std::vector<uint8_t> frame(64 * 3 * 48 + 5 * 48);
    EXPECT_TRUE(window.present(frame.data(), 64 * 3 + 5));  // rows may be padded
    EXPECT_FALSE(window.present(frame.data(), 64 * 3 - 1)); // a shorter stride is refused
    EXPECT_FALSE(window.present(nullptr, 64 * 3));
    // Only rectangles changed: they may reach past the frame, and are clipped.
    const FrameRect changed[] = {{50, 40, 24, 24}, {-10, -10, 0, 5}, {-4, 30, 10, 100}};
    EXPECT_TRUE(window.presentRects(frame.data(), 64 * 3 + 5, changed));
    EXPECT_TRUE(window.presentRects(frame.data(), 64 * 3 + 5, {}));
    EXPECT_FALSE(window.presentRects(frame.data(), 64 * 3 - 1, changed));
    EXPECT_TRUE(window.repaint()) << "a frame was presented";
    window.raise();
    window.destroy();
    EXPECT_FALSE(window.repaint());
    EXPECT_FALSE(window.exists());
    EXPECT_TRUE(window.create(32, 32)) << "a new window after the old one went";
    // Its first frame comes whole, even when only a rectangle is said to have changed.
    const FrameRect one[] = {{4, 4, 8, 8}};
    EXPECT_TRUE(window.presentRects(frame.data(), 32 * 3, one));
    EXPECT_TRUE(window.repaint());
}

TEST(SdlPlatform, ScaleAndFullScreenPlaceTheFrameAndMapTheMouseBack) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    struct Case {
        int32_t scale;
        bool fullScreen;
        SDL_Rect inArea; // where the 64 x 48 frame goes in a 1000 x 600 area
    };
    // Window or full screen, at any scale: as large as fits, aspect kept, on black.
    const Case cases[] = {
        {1, false, {100, 0, 800, 600}},
        {3, false, {100, 0, 800, 600}},
        {1, true, {100, 0, 800, 600}},
        {2, true, {100, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << c.fullScreen);
        SdlWindow window(true, VSync::Off, c.scale);
        ASSERT_TRUE(window.create(64, 48));
        int w = 0, h = 0;
        SDL_GetWindowSize(window.handle(), &w, &h);
        EXPECT_EQ(w, 64 * c.scale);
        EXPECT_EQ(h, 48 * c.scale);
        if (c.fullScreen) {
            ASSERT_TRUE(window.setFullScreen(true));
        }
        EXPECT_EQ(window.fullScreen(), c.fullScreen);
        const SDL_Rect r = window.frameRect(1000, 600);
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}),
                  std::vector<int>({c.inArea.x, c.inArea.y, c.inArea.w, c.inArea.h}));
        const SDL_Rect tall = window.frameRect(640, 2000);
        EXPECT_EQ(std::vector<int>({tall.x, tall.y, tall.w, tall.h}),
                  std::vector<int>({0, 760, 640, 480}));
    }

    // Window positions become frame pixels; outside the frame they clamp to its edge.
    SdlWindow window(true, VSync::Off, 2);
    ASSERT_TRUE(window.create(64, 48));
    const int32_t points[][4] = {
        {0, 0, 0, 0}, {11, 21, 5, 10}, {127, 95, 63, 47}, {-5, 500, 0, 47}, {400, -1, 63, 0},
    };
    for (const auto& p : points) {
        int32_t x = p[0], y = p[1];
        window.toFrame(x, y);
        EXPECT_EQ(x, p[2]) << p[0];
        EXPECT_EQ(y, p[3]) << p[1];
    }
    // In full screen through the black border.
    ASSERT_TRUE(window.setFullScreen(true));
    int w = 0, h = 0;
    SDL_GetWindowSize(window.handle(), &w, &h);
    const SDL_Rect r = window.frameRect(w, h);
    int32_t x = r.x + r.w / 2, y = r.y + r.h - 1;
    window.toFrame(x, y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 47);
    x = 0, y = 0;
    window.toFrame(x, y);
    EXPECT_EQ(std::vector<int32_t>({x, y}), std::vector<int32_t>({0, 0}));
    ASSERT_TRUE(window.setFullScreen(false));
    SDL_GetWindowSize(window.handle(), &w, &h);
    EXPECT_EQ(w, 128) << "window mode gets its size back";

    // Frame pixels back to window positions (the mouse warps there): the middle of the
    // pixel's area, which maps to the same pixel again, in window mode and full screen.
    for (const bool fullScreen : {false, true}) {
        if (fullScreen) {
            ASSERT_TRUE(window.setFullScreen(true));
        }
        for (const auto& p : {std::pair{0, 0}, std::pair{5, 10}, std::pair{63, 47}}) {
            int32_t fx = p.first, fy = p.second;
            window.fromFrame(fx, fy);
            if (!fullScreen) {
                EXPECT_EQ(std::pair(fx, fy), std::pair(2 * p.first + 1, 2 * p.second + 1));
            }
            window.toFrame(fx, fy);
            EXPECT_EQ(std::pair(fx, fy), p) << fullScreen;
        }
    }
    // Resized by the player to 228 x 96 (black bars of 50 either side), the mouse still
    // lands on the frame pixel under it, both ways.
    ASSERT_TRUE(window.setFullScreen(false));
    SDL_SetWindowSize(window.handle(), 228, 96);
    for (const auto& [wx, frameX] : {std::pair{49, 0}, std::pair{50, 0}, std::pair{51, 0},
                                     std::pair{52, 1}, std::pair{177, 63}, std::pair{200, 63}}) {
        int32_t px = wx, py = 40;
        window.toFrame(px, py);
        EXPECT_EQ(std::pair(px, py), std::pair(frameX, 20)) << wx;
    }
    for (const auto& p : {std::pair{0, 0}, std::pair{31, 24}, std::pair{63, 47}}) {
        int32_t px = p.first, py = p.second;
        window.fromFrame(px, py);
        EXPECT_EQ(px, 50 + 2 * p.first + 1);
        window.toFrame(px, py);
        EXPECT_EQ(std::pair(px, py), p);
    }
    int32_t fx = 100, fy = -3;
    window.fromFrame(fx, fy);
    window.toFrame(fx, fy);
    EXPECT_EQ(std::pair(fx, fy), std::pair(63, 0)) << "outside the frame: its edge";
    window.destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlPlatform, TheDefaultScaleIsTheLargestThatFitsTheDesktop) {
    struct Case {
        int32_t frameWidth, frameHeight, usableWidth, usableHeight, scale;
    };
    const Case cases[] = {
        {800, 600, 1280, 800, 1},  // a laptop: 1600 x 1200 would not fit
        {800, 600, 2560, 1600, 2}, // twice the laptop
        {800, 600, 1920, 1053, 1}, // 1080p less a panel
        {640, 480, 1920, 1053, 2}, // 960 + the title bar fits
        {800, 600, 800, 600, 1},   // even too small a desktop gets scale 1
        {800, 600, 100, 100, 1},   //
        {64, 48, 7680, 4320, 8},   // never above the largest scale
        {800, 600, 3200, 2447, 3}, // 1800 + 48 fits 2447 down to the pixel
        {800, 600, 3200, 1848, 3}, //
        {800, 600, 3200, 1847, 2}, //
        {0, 600, 1280, 800, 1},    // no frame: 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SdlWindow::fittingScale(c.frameWidth, c.frameHeight, c.usableWidth, c.usableHeight),
            c.scale)
            << c.frameWidth << "x" << c.frameHeight << " on " << c.usableWidth << "x"
            << c.usableHeight;

    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // Asked for more than fits, the window opens at the largest that does.
    SdlWindow large(true, VSync::Off, 8);
    ASSERT_TRUE(large.create(300, 200));
    EXPECT_EQ(large.scale(), SdlWindow::fittingScale(300, 200, usable.w, usable.h));
    SdlWindow automatic(true, VSync::Off, 0);
    ASSERT_TRUE(automatic.create(300, 200));
    EXPECT_EQ(automatic.scale(), large.scale());

    // Sharp at whole multiples, smooth in between, unless a filter is chosen.
    struct Filtered {
        ScaleFilter filter;
        int32_t width, height;
        bool smooth;
    };
    const Filtered filtered[] = {
        {ScaleFilter::Auto, 300, 200, false},  {ScaleFilter::Auto, 900, 600, false},
        {ScaleFilter::Auto, 450, 300, true},   {ScaleFilter::Auto, 900, 400, true},
        {ScaleFilter::Sharp, 450, 300, false}, {ScaleFilter::Smooth, 600, 400, true},
    };
    for (const Filtered& f : filtered) {
        SdlWindow window(true, VSync::Off, 1, f.filter);
        ASSERT_TRUE(window.create(300, 200));
        EXPECT_EQ(window.smoothAt(f.width, f.height), f.smooth) << f.width << "x" << f.height;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(GtkPopupMenu, ItemTextsBecomeGtkMnemonicsAndKeyTexts) {
    struct Case {
        const char* text;
        const char* label;
        const char* accelerator;
    };
    const Case cases[] = {
        {"Save(&S)\tHOME", "Save(_S)", "HOME"},     {"Quit(&X)\tAlt+F4", "Quit(_X)", "Alt+F4"},
        {"Window mode(&W)", "Window mode(_W)", ""}, {"R&&D a_b &", "R&D a__b ", ""},
        {"\tonly a key", "", "only a key"},
    };
    for (const Case& c : cases) {
        const GtkMenuLabel l = gtkMenuLabel(c.text);
        EXPECT_EQ(l.label, c.label) << c.text;
        EXPECT_EQ(l.accelerator, c.accelerator) << c.text;
    }
}

TEST(GtkFormDialog, GroupsGoIntoTheFewestColumnsThatFitThePage) {
    struct Case {
        const char* what;
        std::vector<FormGroupSize> groups;
        int width, height;
        size_t maxColumns;
        std::vector<size_t> starts;
    };
    // Spacing 10 between groups and between columns.
    const std::vector<Case> cases = {
        {"none", {}, 600, 400, 3, {0}},
        {"fits one column", {{300, 200}, {300, 190}}, 600, 400, 3, {0}},
        {"the spacing makes it too tall", {{300, 200}, {300, 200}}, 620, 400, 3, {0, 1}},
        {"the lowest cut of two", {{200, 100}, {200, 100}, {200, 250}}, 600, 300, 3, {0, 2}},
        {"three columns when two are too tall",
         {{150, 300}, {150, 300}, {150, 300}},
         600,
         400,
         3,
         {0, 1, 2}},
        {"no more columns than allowed", {{150, 300}, {150, 300}, {150, 300}}, 600, 400, 2, {0, 1}},
        {"too tall anyway: the lowest that fits the width",
         {{250, 500}, {250, 500}, {250, 500}},
         600,
         400,
         3,
         {0, 1}},
        {"too wide for columns", {{400, 300}, {400, 300}}, 600, 400, 3, {0}},
        {"columns as wide as their widest groups: not three",
         {{100, 50}, {350, 350}, {240, 380}},
         600,
         400,
         3,
         {0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formColumns(c.groups, c.width, c.height, 10, c.maxColumns), c.starts) << c.what;
}

TEST(SdlPlatform, TimersTickWithTheirIdAndStopCleanly) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    SdlPlatform platform;
    EventQueue& events = platform.events();
    events.startTimer(7, 1);
    events.startTimer(9, 1);
    std::vector<int32_t> ids;
    Event e;
    while (ids.size() < 6 && events.wait(e))
        if (e.type == EventType::Timer) ids.push_back(e.timer().id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 7), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 9), ids.end());

    // Ticks already queued when a timer stops are not reported after it. The pause only
    // makes it likely that both timers have a tick waiting; the outcome must not depend
    // on it.
    platform.clock().sleep(20);
    events.stopTimer(7);
    events.stopTimer(9);
    // A stopped timer leaves nothing behind.
    auto& sdlEvents = static_cast<SdlEventQueue&>(events);
    EXPECT_EQ(sdlEvents.runningTimers(), 0u);
    events.postClose();
    EXPECT_EQ(waitUntil(events, EventType::CloseRequest), std::vector<EventType>{});
    EXPECT_FALSE(events.poll(e));

    // Restarting an id replaces its timer rather than adding a second one.
    events.startTimer(3, 1);
    events.startTimer(3, 1);
    EXPECT_EQ(sdlEvents.runningTimers(), 1u);
    ASSERT_TRUE(events.wait(e));
    EXPECT_EQ(e.type, EventType::Timer);
    EXPECT_EQ(e.timer().id, 3);
}

TEST(SdlPlatform, SecondInstanceWakesTheWaitingFirst) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    std::string pattern = (fs::temp_directory_path() / "velmira-sdl-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;

    {
        SdlPlatformOptions options;
        options.runtimeDir = dir;
        SdlPlatform first(options);
        ASSERT_EQ(first.instanceLock().claim("\x89\xa9\x8d\xa9"), InstanceClaim::Claimed); // 黄昏
        SingleInstance second(dir);
        EXPECT_EQ(second.claim("\x89\xa9\x8d\xa9"), InstanceClaim::AlreadyRunning);
        // wait() blocks in SDL until the listener thread's request arrives.
        EXPECT_EQ(waitUntil(first.events(), EventType::Raise), std::vector<EventType>{});
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace velmira::platform

#endif
