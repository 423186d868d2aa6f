/*
 * Builds every headless part on one shared clock, run log and event queue, and routes each
 * timeline entry to onTimelineEntry, which turns it into a shot, an answer, pad input, a click, a
 * dialog step and so on. Each advance of the clock lets the sound output mix up to the new time.
 * The destructor closes a playing movie and detaches the clock listener before the members go.
 */
#include "platform/headless/headless_platform.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace velmira::platform {

// Members are built in their declared order, which puts clock_, log_, events_ and window_ before
// the parts that hold references to them.
HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : facts_(std::move(options.facts)), threads_(clock_), calendar_(clock_, options.startDate),
      log_(clock_, std::move(options.log)), audioOutput_(clock_, log_), audio_(options.audio),
      audioOutPath_(std::move(options.audioOutPath)),
      events_(clock_, log_, std::move(options.timeline), options.maxMs),
      chooser_(events_, log_, std::move(options.choose)), window_(clock_, events_, log_),
      dialogs_(log_), pad_(log_), trayIcon_(events_, log_), tray_(options.tray), popupMenu_(log_),
      textEntry_(events_, log_), textEntryOn_(options.textEntry), formDialog_(log_),
      formDialogOn_(options.formDialog), clipboard_(log_), clipboardOn_(options.clipboard),
      speech_(log_), speechOn_(options.speech), fonts_(std::move(options.fonts)),
      movie_(clock_, window_, log_), movies_(options.movies) {
    // The report's backend rows name the headless backend where the facts name none.
    if (facts_.mediaBackends.empty()) facts_.mediaBackends = "headless";
    if (facts_.audioBackend.empty()) facts_.audioBackend = "headless";
    events_.setHandler([this](const TimelineEvent& entry) { onTimelineEntry(entry); });
    // Frames are seen only through the timeline's shots (or by a caller that asked).
    window_.keepFramesFor(events_.shotsInTimeline());
    if (options.keepEveryFrame) window_.keepEveryFrame();
    // Each advance of the virtual clock lets the sound output mix up to the new time, so audio
    // moves in step with virtual time.
    clock_.setTimeListener([this](uint64_t ms) { audioOutput_.advanceTo(ms); });
    if (!audioOutPath_.empty()) {
        // Without a sound output the failure is only stored; finishAudioOut reports it at the end
        // of the run rather than the constructor failing.
        if (!audio_)
            audioOutError_ = "this run has no sound output";
        else
            audioOutput_.record(audioOutPath_, audioOutError_);
    }
}

HeadlessPlatform::~HeadlessPlatform() {
    // Closed first so its closing line is written while the log and clock still exist.
    movie_.close();
    // Members are destroyed in reverse order, audioOutput_ before clock_, so the listener must not
    // be left able to call into it.
    clock_.setTimeListener(nullptr);
}

bool HeadlessPlatform::finishAudioOut(std::string& error) {
    // No recording was asked for, so there is nothing to finish.
    if (audioOutPath_.empty()) return true;
    if (!audioOutError_.empty()) {
        error = audioOutError_;
        return false;
    }
    return audioOutput_.finishRecording(error);
}

void HeadlessPlatform::onTimelineEntry(const TimelineEvent& entry) {
    using Kind = TimelineEvent::Kind;
    switch (entry.kind) {
    case Kind::Shot:
        // A movie draws itself: the shot shows its frame of this instant.
        movie_.catchUp();
        // A shot that cannot be written does not stop the run; it is kept with its timeline line
        // for failedShots().
        if (!window_.writeShot(entry.path)) failedShots_.push_back({entry.path, entry.line});
        break;
    case Kind::Answer:
        dialogs_.queueAnswer(entry.yes);
        break;
    case Kind::PadPlug:
        pad_.plug(entry.number);
        break;
    case Kind::PadButton:
        pad_.setButton(entry.number, entry.pressed);
        break;
    case Kind::PadAxis:
        pad_.setAxes(entry.x, entry.y);
        break;
    case Kind::TrayClick:
        if (tray_)
            trayIcon_.click();
        else
            log_.write("tray click: no notification area");
        break;
    case Kind::Restore:
        window_.restore();
        break;
    case Kind::MenuAnswer:
        popupMenu_.queueAnswer(entry.number);
        break;
    case Kind::Kill:
        // The report so far is the test's to read; then the process goes as a killed one
        // does, between two turns of whatever it was doing, with nothing of the shutdown.
        log_.write("killed");
        // Flushes every C stream so the report written so far reaches its file; SIGKILL cannot be
        // caught, so the break below is never reached.
        std::fflush(nullptr);
        std::raise(SIGKILL);
        break;
    case Kind::Choose:
        chooser_.choose(entry.number);
        break;
    case Kind::Text:
        textEntry_.type(entry.path, entry.line);
        break;
    case Kind::Dialog:
        if (formDialogOn_) {
            using Step = ScriptedFormDialog::Step;
            // Maps entry.step by position: 0 Set, 1 Press, 2 Ok, 3 Cancel.
            static constexpr Step::Kind kKinds[] = {Step::Kind::Set, Step::Kind::Press,
                                                    Step::Kind::Ok, Step::Kind::Cancel};
            formDialog_.queue(
                Step{kKinds[static_cast<size_t>(entry.step)], entry.name, entry.value, entry.line});
        } else {
            log_.write("dialog step of timeline line " + std::to_string(entry.line) +
                       ": this run shows no dialogs");
        }
        break;
    case Kind::WaitFor: {
        // Real time: the test that wrote the timeline changes files meanwhile.
        std::error_code ec;
        int tenths = 0;
        // Polls every 100 ms up to 600 times, about a minute of wall time; the error code keeps
        // filesystem errors from throwing, and an error counts as the file being absent.
        for (; tenths < 600 && !std::filesystem::exists(entry.path, ec); ++tenths)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // tenths reaches 600 only when the file never appeared.
        if (tenths == 600)
            log_.write("waitfor of timeline line " + std::to_string(entry.line) + ": " +
                       entry.path + " did not appear within a minute");
        break;
    }
    // Input entries take no action here.
    case Kind::Input:
        break;
    }
}

HeadlessMoviePlayer* HeadlessPlatform::moviePlayer() {
    if (!movies_) return nullptr;
    std::string why;
    // Availability is checked on each call; moviesAsked_ lets only the first refusal reach the
    // log.
    if (gstMoviesAvailable(&why)) return &movie_;
    if (!moviesAsked_) log_.write(why);
    moviesAsked_ = true;
    return nullptr;
}

} // namespace velmira::platform
