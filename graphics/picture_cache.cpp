#include "graphics/picture_cache.h"

#include <algorithm>

#include "graphics/png_decoder.h"
#include "resource/sjis.h"

namespace velmira {

template <typename Entries> auto PictureCache::findIn(Entries& entries, std::string_view name) {
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return !e.dropped && sjis::equalsIgnoringCase(e.name, name);
    });
}

uint64_t PictureCache::bytesLocked() const {
    uint64_t total = 0;
    for (const Entry& e : entries_)
        total += e.cost();
    return total;
}

bool PictureCache::holds(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return findIn(entries_, name) != entries_.end();
}

bool PictureCache::request(std::string_view name, const MemberStamp& stamp,
                           std::vector<uint8_t> png) {
    std::lock_guard lock(mutex_);
    if (name.empty() || findIn(entries_, name) != entries_.end()) return false;
    // The oldest decoded pictures give way to the newer request; pictures waiting or being
    // decoded stay (the script asked for them earlier).
    uint64_t total = bytesLocked();
    for (auto it = entries_.begin(); total + png.size() > budget_ && it != entries_.end();) {
        if (it->state == State::Ready || it->state == State::Failed) {
            total -= it->cost();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // The pixels are not known yet: a request is bounded by its file bytes, and a decoded
    // picture that passes the bound is let go when it is done.
    if (total + png.size() > budget_) return false;
    Entry& entry = entries_.emplace_back();
    entry.name.assign(name);
    entry.stamp = stamp;
    entry.png = std::move(png);
    if (workerRunning_) return false;
    workerRunning_ = true;
    return true;
}

bool PictureCache::decodeNext() {
    std::vector<uint8_t> png;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [](const Entry& e) { return e.state == State::Waiting; });
        if (it == entries_.end()) {
            workerRunning_ = false;
            return false;
        }
        it->state = State::Decoding;
        png = std::move(it->png);
        it->png.clear();
    }
    Image picture;
    const bool decoded = decodePng(png.data(), png.size(), picture);
    std::lock_guard lock(mutex_);
    // The entry is still there: only ready or failed entries are ever let go by others.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [](const Entry& e) { return e.state == State::Decoding; });
    if (it == entries_.end()) return true;
    if (it->dropped) {
        entries_.erase(it);
        return true;
    }
    it->state = decoded ? State::Ready : State::Failed;
    if (decoded) it->picture = std::move(picture);
    if (bytesLocked() > budget_) entries_.erase(it);
    return true;
}

bool PictureCache::take(std::string_view name, const MemberStamp& stamp, Image& out) {
    std::lock_guard lock(mutex_);
    const auto it = findIn(entries_, name);
    if (it == entries_.end()) return false;
    switch (it->state) {
    case State::Decoding:
        it->dropped = true;
        return false;
    case State::Ready:
        if (it->stamp == stamp) {
            out.adopt(name, std::move(it->picture));
            entries_.erase(it);
            ++served_;
            return true;
        }
        [[fallthrough]];
    case State::Waiting:
    case State::Failed:
        entries_.erase(it);
        return false;
    }
    return false;
}

uint64_t PictureCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytesLocked();
}

uint64_t PictureCache::served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

} // namespace velmira
