/*
 * Builds and reads the named-entry byte format, in a writing mode that appends entries to bytes_
 * and a reading mode that indexes bytes held in shared storage. raw is the single path for
 * fixed-size values, and u8, u32 and i32 are thin layers over it. Because each value is serialised
 * into a buffer before raw, the same call writes it or overwrites it in place. nested and section
 * let an inner container read a slice of its parent's bytes without copying them.
 */
#include "resource/record_container.h"

#include <algorithm>
#include <cstring>

#include "resource/byte_order.h"

namespace velmira {

// The index is built at once, so find works as soon as the constructor returns; storage keeps
// alive the bytes that data points into.
RecordContainer::RecordContainer(std::shared_ptr<const std::vector<uint8_t>> storage,
                                 const uint8_t* data, size_t size)
    : reading_(true), storage_(std::move(storage)), data_(data), size_(size) {
    index();
}

RecordContainer RecordContainer::forReading(std::vector<uint8_t> bytes, size_t from) {
    // Clamping makes an offset past the end give size 0 and an empty index.
    from = std::min(from, bytes.size());
    auto storage = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    const uint8_t* data = storage->data() + from;
    const size_t size = storage->size() - from;
    return RecordContainer(std::move(storage), data, size);
}

void RecordContainer::index() {
    index_.clear();
    const size_t total = size_;
    size_t offset = 0;
    size_t entries = 0;
    // Each step checks what it reads against what is left, in 64-bit arithmetic, so no
    // size read from the bytes can move the offset past the end.
    while (offset < total && entries < kMaxEntries) {
        // Fewer than 4 bytes left for a name length ends the index; the trailing bytes are
        // ignored.
        if (total - offset < 4) break;
        const uint32_t nameLength = readLe32(data_ + offset);
        if (nameLength > kMaxNameBytes) break;
        const size_t nameStart = offset + 4;
        // nameLength is at most 1048576, so the 64-bit sum cannot overflow. Example: total 20,
        // offset 0, nameLength 4 gives nameStart 4; 16 >= 8 passes, sizeField is 8, and valueSize
        // may then be at most 20 - 12 = 8.
        if (total - nameStart < uint64_t{nameLength} + 4) break;
        const size_t sizeField = nameStart + nameLength;
        const uint32_t valueSize = readLe32(data_ + sizeField);
        // The previous check guarantees sizeField + 4 <= total, so this subtraction cannot wrap.
        if (total - (sizeField + 4) < valueSize) break;
        index_.emplace(
            std::string_view(reinterpret_cast<const char*>(data_ + nameStart), nameLength),
            data_ + sizeField);
        // A repeated name, which the map does not insert, still counts towards kMaxEntries.
        ++entries;
        offset = sizeField + 4 + valueSize;
    }
}

bool RecordContainer::find(std::string_view key, const uint8_t*& value, uint32_t& size) const {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    // The index holds the size field; its value was checked against the bytes when it was indexed.
    size = readLe32(it->second);
    value = it->second + 4;
    return true;
}

void RecordContainer::append(std::string_view key, const void* data, uint32_t size) {
    appendLe32(bytes_, static_cast<uint32_t>(key.size()));
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    appendLe32(bytes_, size);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

bool RecordContainer::raw(std::string_view key, void* data, uint32_t size) {
    if (writing()) {
        append(key, data, size);
        return true;
    }
    const uint8_t* value = nullptr;
    uint32_t stored = 0;
    // A size mismatch, such as a 1-byte entry asked for by u32, refuses the value and leaves data
    // as it was.
    if (!find(key, value, stored) || stored != size) return false;
    // With size 0 nothing is copied, so data may be null.
    if (size > 0) std::memcpy(data, value, size);
    return true;
}

bool RecordContainer::u8(std::string_view key, uint8_t& value) {
    return raw(key, &value, 1);
}

bool RecordContainer::u32(std::string_view key, uint32_t& value) {
    uint8_t bytes[4];
    // Encoding first lets the same buffer be appended when writing or overwritten when reading; on
    // failure value is not touched.
    writeLe32(bytes, value);
    if (!raw(key, bytes, 4)) return false;
    value = readLe32(bytes);
    return true;
}

bool RecordContainer::i32(std::string_view key, int32_t& value) {
    // -1 travels as FF FF FF FF and comes back as -1.
    uint32_t bits = static_cast<uint32_t>(value);
    if (!u32(key, bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool RecordContainer::text(std::string_view key, std::string& text) {
    if (writing()) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        append(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
        return true;
    }
    text.clear();
    const uint8_t* value = nullptr;
    uint32_t size = 0;
    if (!find(key, value, size)) return false;
    const auto* begin = reinterpret_cast<const char*>(value);
    // A stored text without a zero byte is taken whole; otherwise it stops at the first zero.
    text.assign(begin, std::find(begin, begin + size, '\0'));
    return true;
}

bool RecordContainer::nested(std::string_view key, RecordContainer& inner) {
    if (writing()) {
        // The inner container's bytes are copied as they are now, so it must be filled before this
        // call.
        append(key, inner.bytes_.data(), static_cast<uint32_t>(inner.bytes_.size()));
        return true;
    }
    const uint8_t* value = nullptr;
    uint32_t size = 0;
    if (!find(key, value, size)) {
        // An empty reading container finds no key, so a section run on it leaves every value
        // unchanged.
        inner = RecordContainer(nullptr, nullptr, 0);
        return false;
    }
    // The inner container reads the same bytes: nothing is copied.
    inner = RecordContainer(storage_, value, size);
    // Sharing storage_ keeps the bytes alive even after this container is gone.
    return true;
}

} // namespace velmira
