// Flags: the script's named 32-bit variables, in three kinds of 1000 slots each.
//
//   local   names "L000".."L999" of [Define.Flag]; values live in save files, `reset` clears them
//   global  names "G000".."G999"; values in "flagdata.000"
//   record  names "F000".."F999"; values in "flagdata.001", set to 1 when a picture is
//           shown or a piece of music heard; scripts can read but not assign them
//
// A value file is written only when one of its values really changed, and not at the
// assignment: the engine calls flushIfDue() at every turn of its message pumps, which
// writes at most every 250 ms of play, flushBeforeWaiting() where the player may act or
// leave (a page waits for the player, the pump blocks) and flush() when a game is saved and
// at shutdown. A script that assigns a global in a 1 ms loop costs four writes a second,
// not a thousand. A write that failed (a full or read-only save folder) is tried again by
// the pumps' turns no sooner than 250 ms later, however often they block.
//
// A name is resolved by slot number first and, within a number, local before global
// before record: a name defined twice resolves to the lowest slot. Unnamed slots never
// match. The value files are 4000 bytes: the slot values, 32-bit little-endian, in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/expression.h"

namespace velmira {

class ConfigStore;
class RecordContainer;
class SaveFolder;
class Trace;

enum class FlagKind : uint8_t { Local = 0, Global = 1, Record = 2 };

inline constexpr int kFlagSlots = 1000;
inline constexpr size_t kFlagFileSize = kFlagSlots * 4;
inline constexpr char kGlobalFlagFile[] = "flagdata.000";
inline constexpr char kRecordFlagFile[] = "flagdata.001";
// flushIfDue() writes at most this often (milliseconds of the platform clock).
inline constexpr uint32_t kFlagFlushIntervalMs = 250;

class FlagStore final : public VariableSource {
  public:
    FlagStore(const Trace& trace, const SaveFolder& saveFolder);

    // Start-up: names from the group "Define", section "Flag" of the store; every value
    // 0; then the global and record values from their files where those open.
    void load(const ConfigStore& config);
    // Names one slot directly (an empty name leaves it unnamed).
    void define(FlagKind kind, int slot, std::string_view name);

    // The value of a variable, or of a number when name starts with a digit. An unknown
    // name is 0 and traced.
    int32_t lookup(std::string_view name);
    // Sets a local or global slot (a global one that changes marks "flagdata.000" for the
    // next flush). Record flags cannot be assigned; an unknown name changes nothing and is
    // traced. False then.
    bool assign(std::string_view name, int32_t value);
    // While held, an assignment to a global slot changes nothing (and succeeds): pages that
    // rollback replays ran their lines once already, and global values outlive a
    // playthrough, so they are neither taken back nor counted twice.
    void holdGlobals(bool held) { globalsHeld_ = held; }
    // The first record slot of this name becomes 1 ("flagdata.001" is marked for the next
    // flush when it was not 1 yet). No such slot: nothing.
    void markRecord(std::string_view name);
    // Writes now each value file whose values differ from what it holds. False when one
    // could not be written; its values then live in memory only, and the next flush
    // tries again.
    bool flush();
    // flush() at a turn of the pumps: at once when nothing was written for
    // kFlagFlushIntervalMs, else nothing yet. nowMs: the platform clock.
    bool flushIfDue(uint32_t nowMs);
    // flush() before the pump blocks: at once, unless a write of the pumps' turns failed
    // less than kFlagFlushIntervalMs ago (then false, nothing tried).
    bool flushBeforeWaiting(uint32_t nowMs);
    // A value changed since its file was last written.
    bool hasUnwrittenValues() const { return dirty_[0] || dirty_[1]; }
    // Evaluates an expression over these flags; a failure is traced, the value is what
    // the evaluator leaves.
    int32_t evaluate(std::string_view text);

    // A name Lookup finds / a name Assign finds (local or global).
    bool isDefined(std::string_view name) const;
    bool isAssignable(std::string_view name) const;
    void resetLocals();

    int32_t value(FlagKind kind, int slot) const;
    const std::string& name(FlagKind kind, int slot) const;

    // The local values in a save's section "Data_Flags": one raw value "Flags" of 4000
    // bytes (slot order, 32-bit little-endian), written and read by this routine. A
    // stored value of another size is ignored and the local values stay as they are.
    void record(RecordContainer& section);

    int32_t lookupVariable(std::string_view name) override { return lookup(name); }

  private:
    struct Slot {
        FlagKind kind;
        int16_t index;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using NameMap = std::unordered_map<std::string, Slot, NameHash, std::equal_to<>>;

    int32_t& slotValue(Slot slot) {
        return values_[static_cast<size_t>(slot.kind)][static_cast<size_t>(slot.index)];
    }
    void rebuildNameMaps();
    bool writeValueFile(FlagKind kind) const;
    void readValueFile(FlagKind kind);
    // Marks the value file of a global or record slot for the next flush.
    void markDirty(FlagKind kind) { dirty_[kind == FlagKind::Global ? 0 : 1] = true; }

    const Trace& trace_;
    const SaveFolder& saveFolder_;
    std::string_view evaluating_; // the expression evaluate() is working, for the trace
    std::array<std::array<std::string, kFlagSlots>, 3> names_;
    std::array<std::array<int32_t, kFlagSlots>, 3> values_{};
    NameMap readable_;   // name -> the slot Lookup finds
    NameMap assignable_; // name -> the local or global slot Assign finds
    bool globalsHeld_ = false;
    bool dirty_[2] = {false, false}; // "flagdata.000", "flagdata.001" wait for flush()
    // What "flagdata.000" and "flagdata.001" hold (as read, or as last written): a value
    // that changed and changed back writes nothing.
    std::array<std::array<int32_t, kFlagSlots>, 2> stored_{};
    // A flush of the pumps' turns at nowMs; keeps when one failed.
    bool flushAt(uint32_t nowMs);
    bool failedRecently(uint32_t nowMs) const {
        return failureSeen_ && nowMs - lastFailure_ < kFlagFlushIntervalMs;
    }

    // When flushIfDue() last flushed, if it ever did.
    uint32_t lastDueWrite_ = 0;
    bool dueWriteSeen_ = false;
    // When a flush of the pumps' turns last failed, if one did since the last success.
    uint32_t lastFailure_ = 0;
    bool failureSeen_ = false;
};

} // namespace velmira
