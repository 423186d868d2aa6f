// The script runner: the step loop with its control statements and the command table,
// over the script's state (script/script_state.h: the chain of contexts, the flags, the
// restart request, restore records, chapter texts, display mode).
//
// How the main loop drives it:
//   start-up   state.flags().load(config) (flag definitions and value files), then
//              state.requestRestart()
//   each turn  pumpEvents(); ...; if (!runner.run()) leave the loop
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
#include "script/read_marks.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "script/script_state.h"

namespace velmira {

class ArchiveIndex;
class Trace;
struct UserPreferences;

class ScriptRunner {
  public:
    // state: what the step loop moves on; sink: where messages and page breaks go;
    // chooser: what `SELECT` asks; readMarks: which messages were read before; lineRecorder
    // hears every line the step reads (none: nobody listens). The references must outlive
    // the runner.
    ScriptRunner(ScriptHost& host, ScriptState& state, const ArchiveIndex& archives,
                 const Trace& trace, const UserPreferences& preferences, MessageSink& sink,
                 Chooser& chooser, ReadMarks& readMarks, LineRecorder* lineRecorder = nullptr);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // The last run() ended because the root script ran to its end (not a restart request,
    // quitting or a failed start).
    bool rootEnded() const { return rootEnded_; }
    // Run script: see the header comment. False only when preparing failed.
    bool run();
    // Refreshes the title, then builds the chain from the restore records or loads
    // "start.txt" into the root (false when it cannot be read).
    bool prepare();
    // The step loop of the root context (returns when it ends, on restart or quit).
    bool runRoot() { return runContext(state_.root(), 0); }

    ScriptState& state() { return state_; }
    CommandTable& commands() { return commands_; }

    // Stores the display mode and applies it to the message display at once.
    void setScriptMode(ScriptMode mode);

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
    // Why the statement being run fails (Shift-JIS). sumsUp: the reason only sums up what
    // failed beneath the statement, and gives way to those reasons when there are any.
    void fail(std::string reason, bool sumsUp = false);
    void failCommand(std::string_view keyword);
    void bindOwnCommands();

    ScriptHost& host_;
    ScriptState& state_;
    ScriptLibrary library_;
    const Trace& trace_;
    const UserPreferences& preferences_;

    MessageSink* sink_;
    Chooser* chooser_;
    ReadMarks* readMarks_;
    LineRecorder defaultLineRecorder_;
    LineRecorder* lineRecorder_;

    CommandTable commands_;

    bool rootEnded_ = false;
    std::string failedLoadName_; // the script a failed LOAD replaced, for the trace
    std::string failureReason_;  // see fail()
    bool failureSumsUp_ = false; // see fail()
    bool failureQuiet_ = false;  // the failing command declined (CommandTable::declineQuietly)
};

} // namespace velmira
