#include "script/script_runner.h"

#include <algorithm>

#include "resource/archive.h"
#include "resource/preferences.h"
#include "resource/record_container.h"
#include "resource/sjis.h"
#include "resource/trace.h"
#include "script/script_messages.h"
#include "script/script_structure.h"
#include "script/statement.h"

namespace velmira {
namespace {

using sjis::isBlank;

constexpr char kStartScript[] = "start.txt";

} // namespace

ScriptRunner::ScriptRunner(ScriptHost& host, ScriptState& state, const ArchiveIndex& archives,
                           const Trace& trace, const UserPreferences& preferences,
                           MessageSink& sink, Chooser& chooser, ReadMarks& readMarks,
                           LineRecorder* lineRecorder)
    : host_(host), state_(state), library_(archives), trace_(trace), preferences_(preferences),
      sink_(&sink), chooser_(&chooser), readMarks_(&readMarks),
      lineRecorder_(lineRecorder ? lineRecorder : &defaultLineRecorder_) {
    bindOwnCommands();
}

void ScriptRunner::bindOwnCommands() {
    commands_.bind("reset", [this](const TokenList&) {
        state_.flags().resetLocals();
        return true;
    });
    commands_.bind("date", [this](const TokenList& args) {
        state_.setChapterDate(std::string(args.token(0)));
        host_.refreshTitle();
        return true;
    });
    commands_.bind("chapter", [this](const TokenList& args) {
        state_.setChapterName(std::string(args.token(0)));
        host_.refreshTitle();
        return true;
    });
    commands_.bind("mode", [this](const TokenList& args) {
        static constexpr std::string_view kModes[] = {"adv", "novel", "novel2", "system", "demo"};
        const std::string_view word = args.token(0);
        for (size_t i = 0; i < std::size(kModes); ++i) {
            if (sjis::equalsIgnoringCase(word, kModes[i])) {
                setScriptMode(static_cast<ScriptMode>(i));
                break;
            }
        }
        return true; // another word does nothing
    });
}

void ScriptRunner::setScriptMode(ScriptMode mode) {
    state_.setScriptMode(mode);
    sink_->setDisplayMode(mode);
}

bool ScriptRunner::run() {
    state_.clearRestartRequest();
    rootEnded_ = false;
    if (!prepare()) return false;
    runContext(state_.root(), 0);
    rootEnded_ = !state_.restartRequested() && !host_.quitSeen();
    // The root ran to its end and starts again at the next turn: that turn idles like a
    // pump turn, so a script that never waits lets time pass instead of spinning.
    if (!state_.restartRequested() && !host_.quitSeen()) host_.idle();
    return true;
}

bool ScriptRunner::prepare() {
    host_.scriptRestarts();
    host_.refreshTitle();
    if (state_.restoreRecords().empty()) {
        state_.setChapterDate({});
        state_.setChapterName({});
        if (!state_.root().load(library_, kStartScript)) return false;
        sink_->clearPage();
        // The story starts from the top: its first page is one to come back to.
        host_.pageEnded();
        return true;
    }
    // Every restored context gets an empty child that the next record fills, so the
    // chain is one longer than the records; records beyond the deepest chain are dropped.
    state_.root().reset();
    const size_t count = std::min<size_t>(state_.restoreRecords().size(), kMaxScriptContexts - 1);
    ScriptContext* context = &state_.root();
    for (size_t i = 0; i < count; ++i) {
        const RestoreRecord& record = state_.restoreRecords()[i];
        context->load(library_, record.name); // a missing file gives an empty context
        context->line = record.line;
        context->caseId = record.caseId;
        context->caseEnable = record.caseEnable;
        context->child = std::make_unique<ScriptContext>();
        context = context->child.get();
    }
    sink_->setDisplayMode(state_.scriptMode());
    sink_->clearPage();
    state_.clearRestoreRecords();
    return true;
}

bool ScriptRunner::runContext(ScriptContext& context, uint32_t depth) {
    readMarks_->selectScript(context.name);
    while (host_.pumpEvents()) {
        // Only after a restore: the chain below this context resumes first.
        if (context.child) runChild(context, depth, {});
        if (state_.restartRequested()) {
            readMarks_->commit();
            return true; // the context keeps its state
        }
        const uint32_t index = context.line;
        std::string_view text;
        if (!context.readLine(index, text)) break;
        context.line = index + 1;
        lineRecorder_->lineRun(context.name, index);
        // What fails beneath the line (a member not found, ...) is reported with it.
        const size_t mark = trace_.gatherReasons();
        const ScriptState::RunningLine outer = state_.runningLine();
        state_.setRunningLine({&context, index});
        const bool done = executeLine(context, depth, text);
        state_.setRunningLine(outer);
        std::vector<std::string> reasons = trace_.takeReasons(mark);
        if (done) {
            state_.traceReasons(context.name, index, reasons);
            continue;
        }
        if (!host_.pumpAndPollInput(InputContext::Game, IdleSleep::Yes)) {
            failedLoadName_.clear();
            failureReason_.clear();
            break;
        }
        traceFailure(context, index, reasons);
    }
    readMarks_->commit();
    context.reset();
    return true;
}

void ScriptRunner::traceFailure(const ScriptContext& context, uint32_t lineIndex,
                                std::vector<std::string>& reasons) {
    // The number is the failing line's own, also when a skip ran on to the end of the
    // file; a LOAD that failed left the context empty, so its old name is reported.
    const std::string& name = failedLoadName_.empty() ? context.name : failedLoadName_;
    if (failureQuiet_) {
        // Nothing failed: the player's wish kept the command from acting. What did fail
        // beneath it is still told.
        state_.traceReasons(name, lineIndex, reasons);
    } else if (trace_.enabled()) {
        // The line's own text first, so that whatever looks for it still finds it; then
        // why, from what failed beneath the line or else from the statement itself.
        std::string line =
            formatString(kTraceLineFailed, name.c_str(), static_cast<int>(lineIndex + 1));
        // A statement's own reason leads; one that only sums up what failed beneath
        // ("command "img" failed") is left out when the reasons beneath say more.
        if (!failureReason_.empty() && (reasons.empty() || !failureSumsUp_))
            reasons.insert(reasons.begin(), failureReason_);
        const char* separator = ": ";
        for (const std::string& reason : reasons) {
            line += separator;
            line += reason;
            separator = "; ";
        }
        trace_.write(line);
    }
    failedLoadName_.clear();
    failureReason_.clear();
    failureSumsUp_ = false;
    failureQuiet_ = false;
}

void ScriptRunner::fail(std::string reason, bool sumsUp) {
    failureReason_ = std::move(reason);
    failureSumsUp_ = sumsUp;
}

bool ScriptRunner::executeLine(ScriptContext& context, uint32_t depth, std::string_view text) {
    switch (lineKind(text)) {
    case LineKind::Empty:
    case LineKind::Comment:
    case LineKind::Label:
    case LineKind::BlockOpen:
    case LineKind::BlockClose:
        showPendingMessage(context);
        return true;
    case LineKind::Statement:
        showPendingMessage(context);
        if (state_.restartRequested()) return true;
        return executeStatement(context, depth, text.substr(1));
    case LineKind::Assignment:
        showPendingMessage(context);
        if (state_.restartRequested()) return true;
        return executeAssignment(text.substr(1));
    case LineKind::Text:
        if (!context.pending.empty()) context.pending.push_back('/');
        context.pending.append(text);
        return true;
    }
    return false;
}

void ScriptRunner::showPendingMessage(ScriptContext& context) {
    if (context.pending.empty()) return;
    const bool alreadyRead = readMarks_->checkAndMark(static_cast<int32_t>(context.line));
    if (!alreadyRead && !preferences_.skipAll && sink_->skipping()) sink_->stopSkipping();
    host_.messageShown();
    sink_->showMessage(context.pending, alreadyRead);
    context.pending.clear();
    if (!isNovelMode(state_.scriptMode())) {
        context.savePoint = context.line - 1;
        sink_->markHistorySavePoint();
        host_.pageEnded();
    }
}

bool ScriptRunner::executeAssignment(std::string_view text) {
    Assignment assignment;
    if (!parseAssignment(text, assignment)) {
        fail(text.find('=') == std::string_view::npos ? "assignment without \"=\""
                                                      : "variable name of 251 bytes or more");
        return false;
    }
    const int32_t value = state_.flags().evaluate(assignment.expression);
    state_.flags().assign(assignment.name, value); // an undefined name is traced, not a failure
    return true;
}

bool ScriptRunner::executeStatement(ScriptContext& context, uint32_t depth, std::string_view text) {
    const Statement statement = splitStatement(text);
    switch (statement.kind) {
    case StatementKind::PageBreak:
        context.savePoint = context.line;
        sink_->markHistorySavePoint();
        sink_->clearPage();
        host_.pageEnded();
        return true;
    case StatementKind::PageBreakHere:
        sink_->clearPage();
        context.savePoint = context.line - 1;
        sink_->markHistorySavePoint();
        host_.pageEnded();
        return true;
    case StatementKind::If:
        return statementIf(context, statement.arguments);
    case StatementKind::Else:
        // Reached in normal flow: the IF branch ran, so the ELSE branch is skipped.
        readMarks_->commit();
        if (skipStatement(context.lines(), context.line)) return true;
        fail(".ELSE has no statement after it to skip before the end of the file");
        return false;
    case StatementKind::Goto:
        return statementGoto(context, statement.arguments);
    case StatementKind::Call:
        if (depth + 1 >= kMaxScriptContexts) {
            trace_.format(kTraceCallTooDeep, static_cast<int>(kMaxScriptContexts));
            fail("CALL nested " + std::to_string(kMaxScriptContexts) + " deep");
            return false;
        }
        return runChild(context, depth, statement.arguments);
    case StatementKind::Load:
        return statementLoad(context, statement.arguments);
    case StatementKind::Select:
        return statementSelect(context, statement.arguments);
    case StatementKind::Case:
        return statementCase(context, statement.arguments);
    case StatementKind::EndSel:
        return true;
    case StatementKind::Exit:
        context.freeLines();
        return true;
    case StatementKind::Quit:
        // Fails on purpose: the failure path's pumpAndPollInput lets the window run
        // its quit question.
        host_.requestClose();
        fail("QUIT was not confirmed");
        return false;
    case StatementKind::Command:
        commands_.takeDeclined();
        if (commands_.dispatch(statement.keyword, statement.arguments)) return true;
        if (commands_.takeDeclined())
            failureQuiet_ = true;
        else
            failCommand(statement.keyword);
        return false;
    case StatementKind::Invalid:
        fail("statement name of 1000 bytes or more");
        return false;
    }
    return false;
}

bool ScriptRunner::runChild(ScriptContext& context, uint32_t depth, std::string_view fileName) {
    if (!context.child) context.child = std::make_unique<ScriptContext>();
    context.savePoint = context.line;
    // A file that cannot be read leaves an empty child, which ends at once.
    if (!fileName.empty()) context.child->load(library_, fileName);
    const bool result = runContext(*context.child, depth + 1);
    context.child->reset();
    context.child.reset();
    readMarks_->selectScript(context.name);
    return result;
}

bool ScriptRunner::statementIf(ScriptContext& context, std::string_view expression) {
    if (state_.flags().evaluate(expression) != 0) return true;
    readMarks_->commit();
    if (skipFalseIf(context.lines(), context.line)) return true;
    fail("false IF has no statement to skip before the end of the file");
    return false;
}

void ScriptRunner::failCommand(std::string_view keyword) {
    const std::string name(keyword);
    if (CommandTable::find(keyword) >= 0) {
        fail("command \"" + name + "\" failed", true);
        return;
    }
    std::string reason = "unknown command \"" + name + "\"";
    for (const CommandSpec& command : kCommands) {
        const std::string_view known = command.name;
        if (sjis::equalsIgnoringCase(known, keyword)) {
            reason += " (command names are case-sensitive: \"" + std::string(known) + "\")";
            break;
        }
    }
    fail(std::move(reason));
}

bool ScriptRunner::statementGoto(ScriptContext& context, std::string_view label) {
    readMarks_->commit();
    if (!label.empty() && label[0] == '#') label.remove_prefix(1);
    const int64_t target = context.findLabel(label);
    if (target < 0) {
        fail("label \"" + std::string(label) + "\" not found");
        return false;
    }
    context.line = static_cast<uint32_t>(target);
    context.savePoint = context.line;
    return true;
}

bool ScriptRunner::statementLoad(ScriptContext& context, std::string_view fileName) {
    // The name lives in the lines the load is about to free.
    const std::string name(fileName);
    std::string previous = context.name;
    if (!context.load(library_, name)) {
        failedLoadName_ = std::move(previous);
        fail("script \"" + name + "\" cannot be read", true);
        return false;
    }
    // The read marks of the new file are kept under its own name.
    readMarks_->selectScript(context.name);
    return true;
}

bool ScriptRunner::statementSelect(ScriptContext& context, std::string_view layout) {
    readMarks_->commit();
    if (isNovelMode(state_.scriptMode())) setScriptMode(ScriptMode::Adv);
    chooser_->begin(layout);
    const bool listed = scanChoices(
        context.lines(), context.line,
        [this](int number, uint32_t, std::string_view text) { chooser_->add(number, text); });
    if (!listed) {
        fail("no .CASE after the choices of the SELECT");
        return false;
    }
    context.caseId = chooser_->run();
    context.caseEnable = true;
    if (!state_.restartRequested()) host_.choiceTaken(context.caseId);
    return true;
}

bool ScriptRunner::statementCase(ScriptContext& context, std::string_view numbers) {
    readMarks_->commit();
    if (context.caseEnable) {
        size_t i = 0;
        while (i < numbers.size() && isBlank(numbers[i]))
            ++i;
        while (i < numbers.size() && isDigit(numbers[i])) {
            const size_t start = i;
            while (i < numbers.size() && isDigit(numbers[i]))
                ++i;
            if (leadingNumber(numbers.substr(start)) == context.caseId) {
                context.caseEnable = false;
                return true;
            }
            while (i < numbers.size() && !isBlank(numbers[i]))
                ++i;
            while (i < numbers.size() && isBlank(numbers[i]))
                ++i;
        }
    }
    // Not this branch: on to the next ".CASE" or ".ENDSEL".
    if (skipToNextCase(context.lines(), context.line)) return true;
    fail("no .CASE or .ENDSEL after this .CASE before the end of the file");
    return false;
}

} // namespace velmira
