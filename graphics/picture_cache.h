// Pictures decoded ahead of the script. While the script waits, the engine reads the
// members of the pictures its next `img` lines will load (on the main thread, through
// the archives) and hands their bytes in; the engine's worker thread decodes them; the
// layer that loads one of them takes the decoded picture out instead of decoding it
// again. A picture whose member changed since it was read is not served.
//
// The cache is bounded in bytes: the file bytes waiting plus the pixels decoded. A
// request that would pass the bound is dropped, after the oldest decoded pictures gave
// way; a picture is served once and then belongs to its layer. All calls are safe from
// any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "resource/archive.h"

namespace velmira {

class PictureCache {
  public:
    static constexpr uint64_t kDefaultBudget = uint64_t{64} << 20;

    explicit PictureCache(uint64_t budget = kDefaultBudget) : budget_(budget) {}

    // True when a picture of this name waits, is being decoded or is ready (names compare
    // as the archives fold them).
    bool holds(std::string_view name) const;
    // Hands in the member bytes of a picture to decode, with the stamp of what was read.
    // True when the caller must start a worker (decodeNext) because none runs; false when
    // one runs already or the request was dropped (held already, or past the bound).
    bool request(std::string_view name, const MemberStamp& stamp, std::vector<uint8_t> png);
    // The worker's step: decodes the oldest waiting picture and returns true; false, and
    // the worker counts as stopped, when none waits.
    bool decodeNext();
    // Moves the decoded picture of name into out (named name) when it is ready and was read
    // from the member `stamp` names; the cache then forgets it. False otherwise: a picture
    // still waiting is dropped (the caller decodes it itself), one that failed to decode
    // or came from other bytes is forgotten.
    bool take(std::string_view name, const MemberStamp& stamp, Image& out);

    // File bytes waiting plus pixels decoded.
    uint64_t bytes() const;
    // Pictures served by take.
    uint64_t served() const;

  private:
    enum class State : uint8_t { Waiting, Decoding, Ready, Failed };
    struct Entry {
        std::string name;
        MemberStamp stamp;
        std::vector<uint8_t> png;
        Image picture;
        State state = State::Waiting;
        bool dropped = false; // taken while decoding: the result is not kept
        uint64_t cost() const { return png.size() + picture.bufferSize(); }
    };
    // The entry of that name not dropped, in entries_ (const or not).
    template <typename Entries> static auto findIn(Entries& entries, std::string_view name);
    uint64_t bytesLocked() const;

    const uint64_t budget_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_; // oldest first
    bool workerRunning_ = false;
    uint64_t served_ = 0;
};

} // namespace velmira
