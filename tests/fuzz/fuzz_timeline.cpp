// Parses the input as a timeline file and plays what it parsed into the headless backend:
// times never go backwards, an error names a line, a bounded wait keeps to its time, and
// every entry can be delivered
// (shots go to a folder that does not exist, so nothing is written; a popup menu takes
// the menu answers after each event, and a form dialog its queued steps, which may only
// leave its controls within their ranges and options).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/headless/timeline.h"

namespace {

using namespace velmira::platform;

// A slider 0-4, a check and a radio of 0, 1 and 2; a step outside them must not be made.
Form fuzzForm() {
    FormControl slider{FormControlKind::Slider, "textSpeedUnread", "", "", 0, 4};
    FormControl check{FormControlKind::Check, "bgmOn"};
    FormControl radio{FormControlKind::Radio, "font"};
    radio.options = {{0, "a"}, {1, "b"}, {2, "c"}};
    FormControl button{FormControlKind::Button, "copy"};
    return Form{"f", "OK", "x", {FormPage{"p", {FormGroup{"g", {slider, check, radio, button}}}}}};
}

struct CheckingHandler final : FormHandler {
    void changed(Form& form, std::string_view, int32_t) override {
        const auto& c = form.pages[0].groups[0].controls;
        if (c[0].value < 0 || c[0].value > 4 || c[1].value < 0 || c[1].value > 1 ||
            c[2].value < 0 || c[2].value > 2)
            std::abort();
    }
    void pressed(Form&, std::string_view name) override {
        if (name != "copy") std::abort();
    }
    void tick(Form&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HeadlessOptions options;
    std::string error;
    if (!Timeline::parse(text, "/nonexistent-velmira-fuzz/", options.timeline, error)) {
        if (!error.starts_with("timeline:")) std::abort();
        return 0;
    }
    uint32_t last = 0;
    for (const TimelineEvent& e : options.timeline.events) {
        if (e.ms < last || e.line < 1) std::abort();
        last = e.ms;
        // A kill ends the process as SIGKILL does, by design: such a timeline parsed, and
        // is not played here (it would end the fuzzer).
        if (e.kind == TimelineEvent::Kind::Kill) return 0;
        // A waitfor stands still in real time until its file appears (a minute here, where
        // none can): parsed, and not played either.
        if (e.kind == TimelineEvent::Kind::WaitFor) return 0;
    }
    options.maxMs = last + 1;
    HeadlessPlatform platform(std::move(options));
    if (!platform.window().create(8, 8)) std::abort();
    Event event;
    PadState pad;
    const std::vector<PopupMenuItem> menu = {{20, "Save\tHOME", false}, {0, "", false}};
    for (uint32_t turn = 0;; ++turn) {
        // A bounded wait first, as a page that names its next change: it never runs past
        // its time. Then whatever is due, or the next thing that comes.
        const uint32_t ms = turn * 37 % 300;
        const uint32_t before = platform.clock().now();
        platform.events().waitFor(ms);
        if (platform.clock().now() - before > ms) std::abort();
        if (!platform.events().poll(event) && !platform.events().wait(event)) break;
        if (event.type == EventType::CloseRequest && platform.clock().now() > last) break;
        platform.pad()->read(pad);
        // Takes the menu answers that fell due; a real menu can only give its own items.
        const int32_t chosen = platform.popupMenu()->track(menu, 1, 2);
        if (chosen != 0 && chosen != 20) std::abort();
        Form form = fuzzForm();
        CheckingHandler handler;
        if (platform.formDialog()->run(form, handler) == FormResult::Quit) std::abort();
    }
    return 0;
}
