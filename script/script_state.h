// What the script keeps between its lines, apart from the step loop that moves it on: the
// flags, the chain of script contexts from the root down, the restart request and the
// restore records of a loaded save, the chapter texts, the display mode, the play time,
// the screen size positions are computed from, and the line being run.
//
// The step loop (ScriptRunner) runs over it; the screens the step loop shows its messages
// and choices on, the system actions and the save slots read and change it too, so it
// exists before all of them and none of them needs the step loop itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/flag_store.h"
#include "script/message_sink.h"
#include "script/play_time.h"
#include "script/script_context.h"

namespace velmira {

namespace platform {
class Clock;
}

class RecordContainer;
class SaveFolder;
class Trace;

// The deepest call chain the runner builds (root included). A CALL beyond it fails and
// is traced, so a script that calls itself cannot exhaust the machine stack.
inline constexpr uint32_t kMaxScriptContexts = 256;

// Where one context of a loaded save resumes.
struct RestoreRecord {
    std::string name;
    uint32_t line = 0;
    int32_t caseId = 0;
    bool caseEnable = false;
};

class ScriptState {
  public:
    // The references must outlive the state.
    ScriptState(const Trace& trace, const SaveFolder& saveFolder, platform::Clock& clock);
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    FlagStore& flags() { return flags_; }
    const FlagStore& flags() const { return flags_; }
    const ScriptContext& root() const { return root_; }
    ScriptContext& root() { return root_; }

    // Clears the pending restore records and sets the restart request: the running
    // contexts return at their next line and the next run starts afresh.
    void requestRestart();
    bool restartRequested() const { return restartRequested_; }
    void clearRestartRequest() { restartRequested_ = false; }
    // A loaded save: the records (root first) replace any pending ones and the restart
    // request is set, in one step, so nothing called before or after can drop them; the
    // next run resumes every context at its record.
    void restore(std::vector<RestoreRecord> records);
    const std::vector<RestoreRecord>& restoreRecords() const { return restoreRecords_; }
    void clearRestoreRecords() { restoreRecords_.clear(); }

    // The script's section of a save ("Data_Script"), written and read by this one
    // routine: the chapter texts, the play time, the display mode, and for every context
    // from the root down its file name, save point, CaseID and CaseEnable, then the
    // number of contexts. Reading restores them (restore(); the display mode is applied
    // when the restored contexts are prepared). See the definition for what a hostile
    // section can and cannot do.
    void record(RecordContainer& section);

    // The play time: starts counting at start-up (startPlayTime), shown in the title.
    // record() takes its whole minutes; what keeps sections in memory rather than in a save
    // (rollback's page states) puts the counter back as it was around the record.
    void startPlayTime();
    PlayTime playTime() const { return playTime_; }
    void setPlayTime(PlayTime time) { playTime_ = time; }
    uint32_t playMinutes() const;

    const std::string& chapterDate() const { return chapterDate_; }
    const std::string& chapterName() const { return chapterName_; }
    void setChapterDate(std::string text) { chapterDate_ = std::move(text); }
    void setChapterName(std::string text) { chapterName_ = std::move(text); }

    // The display mode. Only stored here: whoever switches it also tells the message
    // display (ScriptRunner::setScriptMode); a loaded save's mode is applied when its
    // contexts are prepared.
    ScriptMode scriptMode() const { return scriptMode_; }
    void setScriptMode(ScriptMode mode) { scriptMode_ = mode; }

    // The screen size `img` positions are computed from (640 x 480 unless set).
    void setScreenSize(int32_t width, int32_t height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    int32_t screenWidth() const { return screenWidth_; }
    int32_t screenHeight() const { return screenHeight_; }

    // The innermost line being run: set by the step loop around each line it runs.
    struct RunningLine {
        const ScriptContext* context = nullptr; // null: none
        uint32_t index = 0;                     // 0-based
    };
    RunningLine runningLine() const { return running_; }
    void setRunningLine(RunningLine line) { running_ = line; }
    // The script line being run, as the trace names it ("start.txt:12"); empty outside
    // a line. For what a line's statement reports while it is still running.
    std::string runningLineName() const;
    // Traces now what failed beneath the running line so far ("start.txt:12: ..."), for a
    // statement that waits for the player (a choice menu) before its line ends.
    void traceReasonsSoFar();
    // What failed beneath a line that went on anyway, one trace line each.
    void traceReasons(const std::string& name, uint32_t lineIndex,
                      const std::vector<std::string>& reasons) const;

  private:
    const Trace& trace_;
    platform::Clock& clock_;
    FlagStore flags_;
    ScriptContext root_;
    bool restartRequested_ = false;
    std::vector<RestoreRecord> restoreRecords_;
    PlayTime playTime_;
    std::string chapterDate_;
    std::string chapterName_;
    ScriptMode scriptMode_ = ScriptMode::Adv;
    int32_t screenWidth_ = 640;
    int32_t screenHeight_ = 480;
    RunningLine running_;
};

} // namespace velmira
