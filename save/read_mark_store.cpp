#include "save/read_mark_store.h"

#include <algorithm>
#include <new>

#include "resource/config.h"
#include "resource/save_folder.h"
#include "resource/text_lines.h"
#include "resource/trace.h"

namespace velmira {

ReadMarkRecords parseReadMarks(std::string_view text) {
    ReadMarkRecords records;
    TextLines lines;
    if (!lines.assign(text)) return records;
    TokenList tokens;
    std::vector<LineRange> pending;
    for (int i = 0; i < lines.count(); ++i) {
        const std::string_view line = lines.view(i);
        if (line.empty()) continue;
        if (line.front() == '\\') {
            tokens.split(line.substr(1));
            pending.push_back({parseDecimal(tokens.token(0)), parseDecimal(tokens.token(1))});
            continue;
        }
        // A name takes the ranges listed before it; one with none before it is ignored.
        if (pending.empty()) continue;
        records.insert_or_assign(std::string(line), std::move(pending));
        pending.clear();
    }
    return records;
}

std::vector<uint8_t> formatReadMarks(const ReadMarkRecords& records) {
    std::string text;
    for (const auto& [name, ranges] : records) {
        for (const LineRange& r : ranges) {
            text += '\\';
            text += std::to_string(r.start);
            text += ' ';
            text += std::to_string(r.end);
            text += '\r';
        }
        text += name;
        text += '\r';
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

void mergeRanges(std::vector<LineRange>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const LineRange& a, const LineRange& b) { return a.start < b.start; });
    std::vector<LineRange> merged;
    merged.reserve(ranges.size());
    LineRange current{-1, -1};
    for (const LineRange& r : ranges) {
        // Dropped before merging: a range from 0 that overlapped a good one would take the
        // good one with it when dropped afterwards.
        if (r.start <= 0 || r.end < r.start) continue;
        if (current.end < r.start) {
            if (current.start > 0) merged.push_back(current);
            current = r;
        }
        current.end = std::max(current.end, r.end);
    }
    if (current.start > 0) merged.push_back(current);
    ranges = std::move(merged);
}

ReadMarkStore::ReadMarkStore(const SaveFolder& folder, const Trace& trace)
    : folder_(folder), trace_(trace) {}

ReadMarkStore::LoadResult ReadMarkStore::load() {
    records_.clear();
    std::vector<uint8_t> bytes;
    // One byte more than the bound tells a file above it from one that fills it.
    const bool read = folder_.read(kFileName, bytes, kMaxFileBytes + 1);
    if (!read && !folder_.exists(kFileName)) return LoadResult::Missing;
    if (read && bytes.size() <= kMaxFileBytes) {
        try {
            records_ = parseReadMarks(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            return LoadResult::Loaded;
        } catch (const std::bad_alloc&) {
            records_.clear();
        }
    }
    writable_ = false;
    trace_.write(std::string("read marks: ") + kFileName +
                 " cannot be read or is too large; it is kept as it is, and the marks of "
                 "this run are not written");
    return LoadResult::Unreadable;
}

ReadMarkRecords ReadMarkStore::closedRecords() const {
    ReadMarkRecords records = records_;
    if (current_.empty()) return records;
    std::vector<LineRange> ranges = ranges_;
    if (pendingFirst_ >= 0 && pendingLast_ >= 0) {
        ranges.push_back({pendingFirst_, pendingLast_});
        mergeRanges(ranges);
    }
    if (!ranges.empty()) records.insert_or_assign(current_, std::move(ranges));
    return records;
}

bool ReadMarkStore::save() {
    // Nothing new since the file was read or last written: it already says all of it.
    if (!unwritten_) return true;
    if (!writable_) return false;
    if (!folder_.write(kFileName, formatReadMarks(closedRecords()))) return false;
    unwritten_ = false;
    return true;
}

bool ReadMarkStore::saveIfDue(uint32_t nowMs) {
    if (!unwritten_ || !writable_) return true;
    // Unsigned difference: right across the wrap of the 32-bit clock.
    if (writeSeen_ && nowMs - lastWrite_ < kWriteIntervalMs) return true;
    writeSeen_ = true;
    lastWrite_ = nowMs;
    return save();
}

void ReadMarkStore::selectScript(std::string_view name) {
    closeScript();
    current_.assign(name);
    auto record = records_.find(name);
    if (record == records_.end())
        record = records_.emplace(current_, std::vector<LineRange>{}).first;
    ranges_ = record->second;
    // A file written by anyone but the engine may hold overlapping ranges; merged here,
    // every line checks against one range at most.
    mergeRanges(ranges_);
}

bool ReadMarkStore::checkAndMark(int32_t line) {
    if (pendingFirst_ < 0) pendingFirst_ = line;
    if (line > pendingLast_) pendingLast_ = line;
    // The range with the greatest start at or before the line.
    const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), line,
                                        [](int32_t l, const LineRange& r) { return l < r.start; });
    const bool read = after != ranges_.begin() && line <= std::prev(after)->end;
    if (!read) unwritten_ = true;
    return read;
}

void ReadMarkStore::commit() {
    if (pendingFirst_ < 0 || pendingLast_ < 0) return;
    ranges_.push_back({pendingFirst_, pendingLast_});
    mergeRanges(ranges_);
    pendingFirst_ = pendingLast_ = -1;
}

void ReadMarkStore::closeScript() {
    commit();
    if (!current_.empty() && !ranges_.empty()) records_.insert_or_assign(current_, ranges_);
    current_.clear();
    ranges_.clear();
}

} // namespace velmira
