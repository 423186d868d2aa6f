// A main window over the headless platform, for the tests of the window and the pumps.
#pragma once

#include "app/event_pump.h"
#include "app/main_window.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "resource/preferences.h"
#include "resource/settings.h"
#include "support/run_report.h"

namespace velmira::test {

// The engine's side of the window: the title info a test sets, the boss key's pump, and
// a count of the boss key's quick saves.
struct TestWindowOwner final : WindowOwner {
    TitleInfo info;
    EventPump* pump = nullptr;
    int saves = 0;
    void paint() override {}
    TitleInfo titleInfo() const override { return info; }
    bool pumpOneEvent() override { return pump->pumpOneEvent(); }
    bool quickSave() override {
        ++saves;
        return true;
    }
};

struct WindowFixture {
    RunReport report; // before the platform, which writes to it
    platform::HeadlessPlatform platform;
    EngineSettings settings;
    UserPreferences preferences;
    TestWindowOwner owner;
    MainWindow window{platform.window(),
                      platform.events(),
                      platform.dialogs(),
                      platform.trayIcon(),
                      settings,
                      preferences,
                      owner};
    // The boss key waits through it, as the engine's own pump.
    EventPump oneEventPump{platform.events(), platform.clock(), window, preferences};

    explicit WindowFixture(platform::HeadlessOptions options = {})
        : platform(report.options(std::move(options))) {
        owner.pump = &oneEventPump;
        settings.title = platform::utf8ToSjis("灯台");
        settings.screenWidth = 64;
        settings.screenHeight = 48;
    }
};

} // namespace velmira::test
