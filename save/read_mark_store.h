// The read-mark store: which script lines the player has read, kept per script file as
// ranges of line numbers, and "complete.log" in the save folder where they outlive the run.
//
// While a script runs, every message shown marks its line (the 1-based number of the line
// that ended it). Marks gather as one pending run, from the first line marked to the
// highest, and become a range at a commit, which the step loop makes before every jump or
// skip: one range therefore only covers lines executed one after another. Committed ranges
// merge where they overlap or share a line; ranges that merely touch (5 and 6) stay apart.
//
// "complete.log", scrambled like every file of the save folder: for each script, by name,
// a line "\<start> <end>" per range (ascending), then a line with the script's name; every
// line ends with a single CR, and one zero byte ends the file. A name with no range lines
// before it is ignored.
//
// The store is read at start-up and written at shutdown, and - so that a crash loses at
// most a few minutes of marks - at a pump turn when marks changed and nothing was written
// for kWriteIntervalMs, and whenever a game is saved (save()). Every write replaces the
// whole file (SaveFolder::write), so it is never torn. A file that exists but cannot be
// read is never replaced: its marks are not this run's to discard.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/read_marks.h"

namespace velmira {

class SaveFolder;
class Trace;

// Lines start to end, inclusive.
struct LineRange {
    int32_t start = 0;
    int32_t end = 0;
    friend bool operator==(const LineRange&, const LineRange&) = default;
};

// The ranges of every script known so far, ascending by start, by script name.
using ReadMarkRecords = std::map<std::string, std::vector<LineRange>, std::less<>>;

// The records "complete.log" holds (its bytes descrambled). Anything is accepted: a range
// line with missing numbers gives 0 for them, numbers saturate at 32 bits, the text ends
// at its first zero byte.
ReadMarkRecords parseReadMarks(std::string_view text);
// The bytes of "complete.log" for these records, the final zero byte included.
std::vector<uint8_t> formatReadMarks(const ReadMarkRecords& records);
// Sorts the ranges by start and merges those that overlap or share a line. A range that
// covers no line the engine can mark (start 0 or less, end before start) only comes from a
// damaged file and is dropped, without taking a neighbour with it.
void mergeRanges(std::vector<LineRange>& ranges);

class ReadMarkStore final : public ReadMarks {
  public:
    static constexpr char kFileName[] = "complete.log";
    // A few hundred kilobytes for the longest game; a larger file is not read.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;
    // The pump turns write changed marks at most this often (milliseconds of the platform
    // clock): a crash or a killed process loses no more.
    static constexpr uint32_t kWriteIntervalMs = 2 * 60 * 1000;

    // The folder and trace outlive the store.
    ReadMarkStore(const SaveFolder& folder, const Trace& trace);

    enum class LoadResult : uint8_t {
        Loaded,
        Missing,    // no file: the store starts empty
        Unreadable, // the file is there but could not be read, or is too large: the store
                    // starts empty and never replaces it (the trace says so)
    };
    // Start-up: the records of "complete.log".
    LoadResult load();
    // Writes "complete.log" with what a close of the current script would store, when a line
    // became read since the file was read or last written (true at once otherwise: a run
    // that read nothing new leaves the folder as it found it). The current script stays
    // selected, so marking goes on. False when it could not be written (the save folder
    // traces the first failure) or the file is one load could not read.
    bool save();
    // save() at a pump turn: when marks changed since the last write and nothing was
    // written for kWriteIntervalMs (at once for the first change of the run). nowMs: the
    // platform clock.
    bool saveIfDue(uint32_t nowMs);
    // A line became read since "complete.log" was last written.
    bool hasUnwrittenMarks() const { return unwritten_; }

    // ReadMarks
    void selectScript(std::string_view name) override;
    bool checkAndMark(int32_t line) override;
    void commit() override;
    // Commits, and the record of the current script takes its ranges; then no script is
    // current.
    void closeScript();

    // What tests observe.
    const ReadMarkRecords& records() const { return records_; }
    const std::string& currentScript() const { return current_; }
    const std::vector<LineRange>& currentRanges() const { return ranges_; }

  private:
    // The records as a close of the current script would leave them.
    ReadMarkRecords closedRecords() const;

    const SaveFolder& folder_;
    const Trace& trace_;
    ReadMarkRecords records_;
    std::string current_;
    std::vector<LineRange> ranges_; // of the current script, merged, ascending
    int32_t pendingFirst_ = -1;
    int32_t pendingLast_ = -1;
    bool unwritten_ = false;
    bool writable_ = true; // false: the file load found could not be read
    bool writeSeen_ = false;
    uint32_t lastWrite_ = 0; // clock value of the last due write, when writeSeen_
};

} // namespace velmira
