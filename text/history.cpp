/*
 * Keeps a fixed ring of message slots. add writes at head and then advances it, and get counts
 * back from head to reach entry k. record both saves and loads through the same container and, on
 * reading, moves head back to the stored mark.
 */
#include "text/history.h"

#include <algorithm>
#include <limits>
#include <string>

#include "resource/record_container.h"

namespace velmira {

void History::clear() {
    for (Entry& entry : slots_) {
        entry.name.clear();
        entry.text.clear();
        entry.voice.clear();
    }
    head_ = 0;
    mark_ = 0;
    pendingVoice_.clear();
}

void History::setPendingVoice(std::string_view path) {
    pendingVoice_.assign(path);
}

void History::add(std::string_view name, std::string_view text) {
    Entry& entry = slots_[static_cast<size_t>(head_)];
    entry.name.assign(name);
    entry.text.assign(text);
    // The voice belongs to this message only: the next one starts without.
    entry.voice.swap(pendingVoice_);
    pendingVoice_.clear();
    head_ = (head_ + 1) % kEntries;
}

bool History::get(int32_t k, Entry& out) const {
    if (k < 0 || k >= kEntries) return false;
    // With head 5: k = 1 gives (5 + 60 - 1) % 60 = 4, the newest slot, and k = 0 gives slot 5.
    out = slots_[static_cast<size_t>((head_ + kEntries - k) % kEntries)];
    return true;
}

void History::record(RecordContainer& section) {
    int32_t mark = mark_;
    if (section.i32("LastLogPos", mark) && mark >= 0 && mark < kEntries) mark_ = mark;
    for (int32_t s = 0; s < kEntries; ++s) {
        Entry& entry = slots_[static_cast<size_t>(s)];
        const std::string n = std::to_string(s);
        section.text("Text" + n, entry.text);
        section.text("Name" + n, entry.name);
        section.text("Voice" + n, entry.voice);
    }
    // When writing, head is left as it is.
    if (section.reading()) head_ = mark_;
}

int32_t historyNameX(std::string_view name) {
    // Computed in 64 bits so that a long name's size × 18 cannot overflow before the clamp.
    const int64_t x = 180 - static_cast<int64_t>(name.size()) * 18 / 2;
    return static_cast<int32_t>(std::max<int64_t>(x, std::numeric_limits<int32_t>::min()));
}

} // namespace velmira
