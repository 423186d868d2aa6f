// The named-entry byte format of save bodies and their sections: entries back to back,
// without header, count or padding, each
//   name length N (32-bit little-endian), N name bytes (ASCII, no terminator),
//   value size S (32-bit little-endian), S value bytes.
// A value is a number of its own fixed size (little-endian), a text with its zero byte, or
// a whole container of its own (a nested section).
//
// A container is either written (entries appended in the order of the calls) or read (an
// index from name to entry built once from the bytes). Each owner of saved state has one
// routine that takes a container and calls the same operations in the same order in both
// modes: writing stores the owner's values, reading puts the stored ones back. So the keys
// and sizes of a section are written down once, and its writer and reader cannot disagree.
//
//   void Owner::record(RecordContainer& c) {
//       c.text("Name", name_);
//       c.u32("Line", line_);
//       if (c.reading()) clampWhatWasRead();
//   }
//
// Reading trusts nothing: indexing stops at a name longer than 1048576 bytes, at an entry
// that runs past the end and after kMaxEntries entries, and every value read is bounded by
// the bytes held. A container read costs its bytes, held once (a nested container reads
// its parent's), and an index of at most kMaxEntries names that point into them: a file
// of countless tiny entries costs no more than its size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmira {

class RecordContainer {
  public:
    // A name longer than this ends the index of a container being read.
    static constexpr uint32_t kMaxNameBytes = 1048576;
    // Entries indexed at most: the engine's largest section (the script's, at its deepest
    // chain of calls) holds about a thousand; the rest of a container is not read.
    static constexpr size_t kMaxEntries = 4096;

    // An empty container in writing mode.
    RecordContainer() = default;
    static RecordContainer forWriting() { return RecordContainer(); }
    // A container in reading mode over bytes from offset `from` on (indexed at once; an
    // offset past the end reads as empty).
    static RecordContainer forReading(std::vector<uint8_t> bytes, size_t from = 0);

    bool reading() const { return reading_; }
    bool writing() const { return !reading_; }

    // A raw value of exactly size bytes. Writing appends it (true). Reading copies the
    // stored bytes into data only when the key exists and its stored size equals size;
    // true when it did, otherwise data keeps what it held.
    bool raw(std::string_view key, void* data, uint32_t size);
    // Numbers as raw values of their own size, little-endian.
    bool u8(std::string_view key, uint8_t& value);
    bool u32(std::string_view key, uint32_t& value);
    bool i32(std::string_view key, int32_t& value);
    // A text: writing stores its bytes and one zero byte. Reading first empties text, then,
    // when the key exists, takes the stored bytes up to the first zero byte (true).
    bool text(std::string_view key, std::string& text);
    // A nested container. Writing stores inner's bytes as the value. Reading makes inner a
    // container in reading mode over the stored value - empty, with false, when the key is
    // missing.
    bool nested(std::string_view key, RecordContainer& inner);

    // A section run in this container's mode: record (a callable taking RecordContainer&)
    // fills a fresh container that is then stored under key, or is handed the stored one
    // (empty when the key is missing, so every value it asks for keeps its content). True
    // when writing, or when the section was there to read.
    template <typename Record> bool section(std::string_view key, Record&& record) {
        RecordContainer inner;
        if (writing()) {
            record(inner);
            return nested(key, inner);
        }
        const bool found = nested(key, inner);
        record(inner);
        return found;
    }

    // Writing: the bytes written so far.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Reading: how many distinct names the index found.
    size_t indexedNames() const { return index_.size(); }

  private:
    // Reading mode over size bytes at data, which storage holds.
    RecordContainer(std::shared_ptr<const std::vector<uint8_t>> storage, const uint8_t* data,
                    size_t size);
    void index();
    // Reading: the stored value of key, or false when the key is missing.
    bool find(std::string_view key, const uint8_t*& value, uint32_t& size) const;
    void append(std::string_view key, const void* data, uint32_t size);

    bool reading_ = false;
    std::vector<uint8_t> bytes_; // writing
    // Reading: the bytes read, shared with the containers nested in them.
    std::shared_ptr<const std::vector<uint8_t>> storage_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    // Reading: name (inside the bytes) -> its value size field. Of two entries with one
    // name the first is kept (the engine never writes duplicates).
    std::map<std::string_view, const uint8_t*, std::less<>> index_;
};

} // namespace velmira
