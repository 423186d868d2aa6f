// The script runner: the chain of script contexts, the step loop with its control
// statements, the command table, the flags, and the engine-wide script state (restart
// request, restore records, chapter texts, display mode).
//
// How the main loop drives it:
//   start-up   runner.flags().load(config) (flag definitions and value files), then
//              runner.requestRestart()
//   each turn  pumpMessages(); ...; if (!runner.run()) leave the loop
// run() clears the restart request, prepares the root context (restore records from a
// loaded save, else "start.txt"; false when "start.txt" cannot be read) and steps it
// until the root script ends (the next run() starts "start.txt" again, after one idle
// turn of the host), a restart is requested, or the host reports quitting. Waiting
// statements wait inside the run. Script files come from a ScriptLibrary, which reads a
// file again only when it changed.
//
// Everything runs on the main thread; the restart request may be set from handlers
// that run inside the script's own waits and is read between lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/chooser.h"
#include "script/command_table.h"
#include "script/flag_store.h"
#include "script/line_recorder.h"
#include "script/message_sink.h"
#include "script/play_time.h"
#include "script/read_marks.h"
#include "script/script_context.h"
#include "script/script_host.h"

namespace velmira {

class ArchiveIndex;
class RecordContainer;
class SaveFolder;
class Trace;
struct UserPreferences;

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

class ScriptRunner {
  public:
    // sink: where messages and page breaks go; chooser: what `SELECT` asks; readMarks:
    // which messages were read before; lineRecorder hears every line the step reads
    // (none: nobody listens). The references must outlive the runner.
    ScriptRunner(ScriptHost& host, const ArchiveIndex& archives, const Trace& trace,
                 const SaveFolder& saveFolder, const UserPreferences& preferences,
                 MessageSink& sink, Chooser& chooser, ReadMarks& readMarks,
                 LineRecorder* lineRecorder = nullptr);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Clears the pending restore records and sets the restart request: the running
    // contexts return at their next line and the next run() starts afresh.
    void requestRestart();
    bool restartRequested() const { return restartRequested_; }
    // The last run() ended because the root script ran to its end (not a restart request,
    // quitting or a failed start).
    bool rootEnded() const { return rootEnded_; }
    // Run script: see the header comment. False only when preparing failed.
    bool run();
    // Refreshes the title, then builds the chain from the restore records or loads
    // "start.txt" into the root (false when it cannot be read).
    bool prepare();
    // The step loop of the root context (returns when it ends, on restart or quit).
    bool runRoot() { return runContext(root_, 0); }

    // A loaded save: the records (root first) replace any pending ones and the restart
    // request is set, in one step, so nothing called before or after can drop them; the
    // next prepare() resumes every context at its record.
    void restore(std::vector<RestoreRecord> records);
    const std::vector<RestoreRecord>& restoreRecords() const { return restoreRecords_; }

    // The script's section of a save ("Data_Script"), written and read by this one
    // routine: the chapter texts, the play time, the display mode, and for every context
    // from the root down its file name, save point, CaseID and CaseEnable, then the
    // number of contexts. Reading restores them (restore(); the display mode is applied
    // by the next prepare()). See the definition for what a hostile section can and
    // cannot do.
    void record(RecordContainer& section);

    // The play time: starts counting at start-up (startPlayTime), shown in the title.
    void startPlayTime() { playTime_.start(host_.clock().now()); }
    uint32_t playMinutes() const { return playTime_.minutes(host_.clock().now()); }

    FlagStore& flags() { return flags_; }
    CommandTable& commands() { return commands_; }
    const ScriptContext& root() const { return root_; }
    ScriptContext& root() { return root_; }

    const std::string& chapterDate() const { return chapterDate_; }
    const std::string& chapterName() const { return chapterName_; }
    void setChapterDate(std::string text) { chapterDate_ = std::move(text); }
    void setChapterName(std::string text) { chapterName_ = std::move(text); }

    // The script line being run, as the trace names it ("start.txt:12"); empty outside
    // a line. For what a line's statement reports while it is still running.
    std::string runningLine() const;
    // The innermost context whose line is being run and that line's 0-based number (null
    // outside a line): where a statement that waits for the player (a menu) stands.
    const ScriptContext* runningContext() const { return runningContext_; }
    uint32_t runningIndex() const { return runningIndex_; }
    // Traces now what failed beneath the running line so far ("start.txt:12: ..."), for a
    // statement that waits for the player (a choice menu) before its line ends.
    void traceReasonsSoFar();

    ScriptMode scriptMode() const { return scriptMode_; }
    // Stores the mode and applies it to the message display at once.
    void setScriptMode(ScriptMode mode);
    // Stores the mode of a loaded save; the next prepare() applies it.
    void restoreScriptMode(ScriptMode mode) { scriptMode_ = mode; }

    // The screen size `img` positions are computed from (640 x 480 unless set).
    void setScreenSize(int32_t width, int32_t height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    int32_t screenWidth() const { return screenWidth_; }
    int32_t screenHeight() const { return screenHeight_; }

    // Shows the pending message of a context, if any (the step does this at every line
    // that is not message text).
    void showPendingMessage(ScriptContext& context);

  private:
    bool runContext(ScriptContext& context, uint32_t depth);
    bool executeLine(ScriptContext& context, uint32_t depth, std::string_view text);
    bool executeStatement(ScriptContext& context, uint32_t depth, std::string_view text);
    bool executeAssignment(std::string_view text);
    // CALL: runs the child (loading fileName first when not empty) to its end.
    bool runChild(ScriptContext& context, uint32_t depth, std::string_view fileName);
    bool statementIf(ScriptContext& context, std::string_view expression);
    bool statementGoto(ScriptContext& context, std::string_view label);
    bool statementLoad(ScriptContext& context, std::string_view fileName);
    bool statementSelect(ScriptContext& context, std::string_view layout);
    bool statementCase(ScriptContext& context, std::string_view numbers);
    // The failing line's trace ("エラー（start.txt:14）: label "x" not found").
    void traceFailure(const ScriptContext& context, uint32_t lineIndex,
                      std::vector<std::string>& reasons);
    // What failed beneath a line that went on anyway, one trace line each.
    void traceReasons(const std::string& name, uint32_t lineIndex,
                      const std::vector<std::string>& reasons);
    // Why the statement being run fails (Shift-JIS). sumsUp: the reason only sums up what
    // failed beneath the statement, and gives way to those reasons when there are any.
    void fail(std::string reason, bool sumsUp = false);
    void failCommand(std::string_view keyword);
    void bindOwnCommands();

    ScriptHost& host_;
    ScriptLibrary library_;
    const Trace& trace_;
    const UserPreferences& preferences_;

    MessageSink* sink_;
    Chooser* chooser_;
    ReadMarks* readMarks_;
    LineRecorder defaultLineRecorder_;
    LineRecorder* lineRecorder_;

    FlagStore flags_;
    CommandTable commands_;
    ScriptContext root_;

    bool restartRequested_ = false;
    bool rootEnded_ = false;
    std::vector<RestoreRecord> restoreRecords_;
    PlayTime playTime_;
    std::string chapterDate_;
    std::string chapterName_;
    ScriptMode scriptMode_ = ScriptMode::Adv;
    int32_t screenWidth_ = 640;
    int32_t screenHeight_ = 480;
    std::string failedLoadName_; // the script a failed LOAD replaced, for the trace
    std::string failureReason_;  // see fail()
    bool failureSumsUp_ = false; // see fail()
    bool failureQuiet_ = false;  // the failing command declined (CommandTable::declineQuietly)
    // The innermost line being run: its context and 0-based number (null: none).
    const ScriptContext* runningContext_ = nullptr;
    uint32_t runningIndex_ = 0;
};

} // namespace velmira
