/*
 * Holds the names and 32-bit values of three kinds of script flags and keeps the global and record
 * values in step with their two value files. load() fills the names from the configuration, reads
 * both files and snapshots them into stored_; every change of names rebuilds the two name maps
 * that lookup(), assign() and evaluate() resolve through. assign() and markRecord() only mark a
 * file dirty, and flush() writes a dirty file when its values differ from the snapshot.
 * flushIfDue() and flushBeforeWaiting() call flush() through flushAt(), whose failure time makes
 * both back off.
 */
#include "script/flag_store.h"

#include <algorithm>
#include <cstdio>

#include "resource/byte_order.h"
#include "resource/config.h"
#include "resource/record_container.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "script/script_messages.h"

namespace velmira {
namespace {

// Indexed by the FlagKind value, so kind 1, slot 7 gives the key "G007".
constexpr char kSlotPrefix[3] = {'L', 'G', 'F'};

// Called here only with Global or Record; locals have no value file and travel in saves through
// record().
const char* valueFile(FlagKind kind) {
    return kind == FlagKind::Global ? kGlobalFlagFile : kRecordFlagFile;
}

// The expression without the blanks around it.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For "  a+b \t", first is 2 and the last non-blank is 4, giving "a+b"; an all-blank text
    // gives an empty view.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

const char* failureText(EvaluationFailure failure) {
    switch (failure) {
    case EvaluationFailure::DivisionByZero:
        return "division by zero";
    case EvaluationFailure::OperandTooLong:
        return "an operand of 100 bytes or more";
    case EvaluationFailure::Syntax:
    case EvaluationFailure::None:
        break;
    }
    // Syntax and None both fall through to the syntax text.
    return "a token where none can stand (the operators are ! & ( ) * + - / < >; a == b is "
           "written !(a-b))";
}

} // namespace

FlagStore::FlagStore(const Trace& trace, const SaveFolder& saveFolder)
    : trace_(trace), saveFolder_(saveFolder) {}

void FlagStore::load(const ConfigStore& config) {
    SectionView view;
    config.select(view, "Define", "Flag");
    // Eight bytes hold a prefix, three digits for slots below 1000 and the terminator.
    char key[8];
    for (int kind = 0; kind < 3; ++kind) {
        for (int n = 0; n < kFlagSlots; ++n) {
            std::snprintf(key, sizeof key, "%c%03d", kSlotPrefix[kind], n);
            names_[kind][n] = view.getString(key, "");
        }
    }
    // Values are zeroed first because takeValues() keeps the slots a missing or short file does
    // not cover.
    for (auto& kindValues : values_)
        kindValues.fill(0);
    dirty_[0] = dirty_[1] = false;
    readValueFile(FlagKind::Global);
    readValueFile(FlagKind::Record);
    // The snapshot equals what the files held, or zeros when a file did not open, so flush()
    // writes only real differences.
    stored_[0] = values_[static_cast<size_t>(FlagKind::Global)];
    stored_[1] = values_[static_cast<size_t>(FlagKind::Record)];
    rebuildNameMaps();
}

void FlagStore::define(FlagKind kind, int slot, std::string_view name) {
    // An out-of-range slot is ignored without a trace.
    if (slot < 0 || slot >= kFlagSlots) return;
    names_[static_cast<size_t>(kind)][slot] = std::string(name);
    // Both maps are rebuilt from all 3000 names on every call.
    rebuildNameMaps();
}

void FlagStore::rebuildNameMaps() {
    readable_.clear();
    assignable_.clear();
    // Slot order first, then local, global, record: emplace keeps the first found.
    for (int n = 0; n < kFlagSlots; ++n) {
        for (int kind = 0; kind < 3; ++kind) {
            const std::string& name = names_[kind][n];
            if (name.empty()) continue;
            const Slot slot{static_cast<FlagKind>(kind), static_cast<int16_t>(n)};
            readable_.emplace(name, slot);
            // A name can resolve differently in the two maps: with record "x" at slot 2 and local
            // "x" at slot 5, lookup finds the record slot while assign finds the local one.
            if (kind != static_cast<int>(FlagKind::Record)) assignable_.emplace(name, slot);
        }
    }
}

int32_t FlagStore::lookup(std::string_view name) {
    // A name starting with a digit is read as a number by leadingNumber() and never reaches the
    // maps.
    if (!name.empty() && isDigit(name[0])) return leadingNumber(name);
    const auto it = readable_.find(name);
    if (it == readable_.end()) {
        if (trace_.enabled()) {
            // Inside an expression the reason names it too: the line may hold several.
            std::string reason = formatString(kTraceVariableNotDefined, std::string(name).c_str());
            // When evaluating " foo " and looking up "foo", the trimmed text equals the name, so
            // nothing is appended.
            if (!evaluating_.empty() && trimmed(evaluating_) != name)
                reason += formatString(kTraceInExpression, std::string(evaluating_).c_str());
            trace_.reason(std::move(reason));
        }
        // An unknown name reads as 0 whether or not the trace is on.
        return 0;
    }
    return slotValue(it->second);
}

bool FlagStore::assign(std::string_view name, int32_t value) {
    const auto it = assignable_.find(name);
    if (it == assignable_.end()) {
        if (trace_.enabled())
            trace_.reason(formatString(kTraceVariableUndefined, std::string(name).c_str()));
        return false;
    }
    // A held global reports success with neither a change nor a dirty mark.
    if (it->second.kind == FlagKind::Global && globalsHeld_) return true;
    int32_t& slot = slotValue(it->second);
    // An unchanged value returns early, so it never marks a file.
    if (slot == value) return true;
    slot = value;
    // Local changes mark nothing, because locals are written only into saves.
    if (it->second.kind == FlagKind::Global) markDirty(FlagKind::Global);
    return true;
}

void FlagStore::markRecord(std::string_view name) {
    if (name.empty()) return;
    auto& names = names_[static_cast<size_t>(FlagKind::Record)];
    for (int n = 0; n < kFlagSlots; ++n) {
        // A linear scan takes the lowest record slot with this name, even where readable_ resolves
        // the name to a local or global slot.
        if (names[n] == name) {
            int32_t& value = values_[static_cast<size_t>(FlagKind::Record)][n];
            if (value != 1) {
                value = 1;
                markDirty(FlagKind::Record);
            }
            return;
        }
    }
}

int32_t FlagStore::evaluate(std::string_view text) {
    // Expressions do not nest: a lookup names the one being evaluated.
    evaluating_ = text;
    const Evaluation result = evaluateExpression(text, *this);
    evaluating_ = {};
    if (!result.ok && trace_.enabled()) {
        trace_.reason(formatString(kTraceExpressionFailed, std::string(text).c_str()) + ": " +
                      failureText(result.failure));
    }
    // The value is returned even when the evaluation failed.
    return result.value;
}

bool FlagStore::isDefined(std::string_view name) const {
    return readable_.find(name) != readable_.end();
}

bool FlagStore::isAssignable(std::string_view name) const {
    return assignable_.find(name) != assignable_.end();
}

void FlagStore::resetLocals() {
    // Names, maps and the global and record values stay as they are.
    values_[static_cast<size_t>(FlagKind::Local)].fill(0);
}

int32_t FlagStore::value(FlagKind kind, int slot) const {
    // A slot out of range reads as 0.
    if (slot < 0 || slot >= kFlagSlots) return 0;
    return values_[static_cast<size_t>(kind)][slot];
}

const std::string& FlagStore::name(FlagKind kind, int slot) const {
    // The function-local static keeps the returned reference valid after the call.
    static const std::string empty;
    if (slot < 0 || slot >= kFlagSlots) return empty;
    return names_[static_cast<size_t>(kind)][slot];
}

namespace {

// out must hold kFlagFileSize bytes, with slot n at offset n*4.
void storeValues(const std::array<int32_t, kFlagSlots>& values, uint8_t* out) {
    for (int n = 0; n < kFlagSlots; ++n)
        writeLe32(out + n * 4, static_cast<uint32_t>(values[n]));
}

// Slots the bytes do not cover keep their values.
void takeValues(const uint8_t* bytes, size_t size, std::array<int32_t, kFlagSlots>& values) {
    // With 10 bytes, only slots 0 and 1 are taken; bytes beyond 4000 are ignored.
    const size_t slots = std::min<size_t>(size / 4, kFlagSlots);
    for (size_t n = 0; n < slots; ++n)
        values[n] = static_cast<int32_t>(readLe32(bytes + n * 4));
}

} // namespace

void FlagStore::record(RecordContainer& section) {
    auto& locals = values_[static_cast<size_t>(FlagKind::Local)];
    // The buffer carries the current locals for writing; they are taken back only when raw()
    // succeeds and the section is being read.
    std::array<uint8_t, kFlagFileSize> bytes{};
    storeValues(locals, bytes.data());
    if (section.raw("Flags", bytes.data(), kFlagFileSize) && section.reading())
        takeValues(bytes.data(), bytes.size(), locals);
}

bool FlagStore::flush() {
    bool ok = true;
    for (FlagKind kind : {FlagKind::Global, FlagKind::Record}) {
        // Index 0 is Global and 1 is Record, the same as in dirty_, stored_ and markDirty().
        const size_t file = kind == FlagKind::Global ? 0 : 1;
        if (!dirty_[file]) continue;
        const auto& values = values_[static_cast<size_t>(kind)];
        // A file that cannot be written stays marked: the next flush tries again, which
        // the pumps' turns do at most every 250 ms of play (the save folder traces the
        // first failure).
        if (values != stored_[file] && !writeValueFile(kind)) {
            ok = false;
            continue;
        }
        // This is also reached when the values equal the snapshot, so a value that changed and
        // changed back clears the mark without a write.
        stored_[file] = values;
        dirty_[file] = false;
    }
    return ok;
}

bool FlagStore::flushIfDue(uint32_t nowMs) {
    // With nothing dirty, this succeeds without touching either timestamp.
    if (!hasUnwrittenValues()) return true;
    // Unsigned differences: right across the wrap of the 32-bit clock.
    if (dueWriteSeen_ && nowMs - lastDueWrite_ < kFlagFlushIntervalMs) return true;
    // The failure backoff is checked only once the interval has passed, and returns false without
    // trying.
    if (failedRecently(nowMs)) return false;
    // The time is set before flushing, so a failed attempt also waits out the interval: a write at
    // 1000 allows the next one at 1250.
    lastDueWrite_ = nowMs;
    dueWriteSeen_ = true;
    return flushAt(nowMs);
}

bool FlagStore::flushBeforeWaiting(uint32_t nowMs) {
    if (!hasUnwrittenValues()) return true;
    // A waiting page blocks many times a second (the wait icon, every mouse move): a
    // folder that refused a write is not asked again at each of them.
    if (failedRecently(nowMs)) return false;
    // Only the failure backoff applies here, with no interval between successful writes.
    return flushAt(nowMs);
}

bool FlagStore::flushAt(uint32_t nowMs) {
    const bool written = flush();
    // Each attempt records its time, but the time is read only while failureSeen_ is set: after a
    // failure at 5000, a call at 5100 returns false and one at 5250 tries again.
    failureSeen_ = !written;
    lastFailure_ = nowMs;
    return written;
}

bool FlagStore::writeValueFile(FlagKind kind) const {
    // Each write stores the whole 4000-byte file.
    std::vector<uint8_t> bytes(kFlagFileSize);
    storeValues(values_[static_cast<size_t>(kind)], bytes.data());
    return saveFolder_.write(valueFile(kind), bytes);
}

void FlagStore::readValueFile(FlagKind kind) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read leaves the zeros set by load().
    if (!saveFolder_.read(valueFile(kind), bytes, kFlagFileSize)) return;
    takeValues(bytes.data(), bytes.size(), values_[static_cast<size_t>(kind)]);
}

} // namespace velmira
