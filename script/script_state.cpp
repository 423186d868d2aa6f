#include "script/script_state.h"

#include "platform/clock.h"
#include "resource/record_container.h"
#include "resource/trace.h"

namespace velmira {

ScriptState::ScriptState(const Trace& trace, const SaveFolder& saveFolder, platform::Clock& clock)
    : trace_(trace), clock_(clock), flags_(trace, saveFolder) {}

void ScriptState::requestRestart() {
    restoreRecords_.clear();
    restartRequested_ = true;
}

void ScriptState::restore(std::vector<RestoreRecord> records) {
    restoreRecords_ = std::move(records);
    restartRequested_ = true;
}

void ScriptState::startPlayTime() {
    playTime_.start(clock_.now());
}

uint32_t ScriptState::playMinutes() const {
    return playTime_.minutes(clock_.now());
}

// A save file is outside data. Reading this section:
//  - "ScriptMode" above 4 names no display mode and is ignored (the mode stays);
//  - the contexts restored are "StackCount" of them, but never more than the consecutive
//    "Name0", "Name1", ... the section holds, nor more than the deepest chain the runner
//    builds; a missing "StackCount" (or one not 4 bytes long) restores none, so the
//    script starts again from "start.txt";
//  - any "CaseEnable" byte but 0 is true; a "Line" past the end of its file gives a
//    context that ends at once; numbers missing or of another size keep the record's 0.
void ScriptState::record(RecordContainer& section) {
    const bool reading = section.reading();
    section.text("ChapterDate", chapterDate_);
    section.text("ChapterName", chapterName_);
    playTime_.record(section, clock_.now());
    uint8_t mode = static_cast<uint8_t>(scriptMode_);
    const bool modeFound = section.u8("ScriptMode", mode);
    if (reading && modeFound && mode <= static_cast<uint8_t>(ScriptMode::Demo))
        scriptMode_ = static_cast<ScriptMode>(mode);

    std::vector<RestoreRecord> records;
    if (reading) {
        uint32_t stored = 0;
        const bool counted = section.u32("StackCount", stored);
        uint32_t named = 0;
        std::string name;
        while (named < stored && named < kMaxScriptContexts &&
               section.text("Name" + std::to_string(named), name))
            ++named;
        records.resize(counted ? named : 0);
    } else {
        for (const ScriptContext* c = &root_; c; c = c->child.get())
            records.push_back({c->name, c->savePoint, c->caseId, c->caseEnable});
    }
    for (size_t i = 0; i < records.size(); ++i) {
        RestoreRecord& r = records[i];
        const std::string n = std::to_string(i);
        section.text("Name" + n, r.name);
        section.u32("Line" + n, r.line);
        section.i32("CaseID" + n, r.caseId);
        uint8_t enable = r.caseEnable ? 1 : 0;
        section.u8("CaseEnable" + n, enable);
        r.caseEnable = enable != 0;
    }
    uint32_t count = static_cast<uint32_t>(records.size());
    section.u32("StackCount", count);
    if (reading) restore(std::move(records));
}

std::string ScriptState::runningLineName() const {
    if (!running_.context) return {};
    return running_.context->name + ":" + std::to_string(running_.index + 1);
}

void ScriptState::traceReasonsSoFar() {
    if (!running_.context) return;
    traceReasons(running_.context->name, running_.index, trace_.takeReasonsSoFar());
}

void ScriptState::traceReasons(const std::string& name, uint32_t lineIndex,
                               const std::vector<std::string>& reasons) const {
    // A line that went on although something beneath it failed (a voice not found): the
    // reason with the line that asked, as "start.txt:14: voice ... not in any archive".
    for (const std::string& reason : reasons) {
        trace_.write(formatString("%s:%d: %s", name.c_str(), static_cast<int>(lineIndex + 1),
                                  reason.c_str()));
    }
}

} // namespace velmira
