/*
 * Reads and writes the fields of a slot header in place in its byte array, at the offsets of the
 * layout. Numbers are little-endian, text lines are zero-padded 256-byte fields, and the thumbnail
 * is a surface over the same bytes.
 */
#include "save/slot_header.h"

#include <algorithm>
#include <cstring>

#include "graphics/blitter.h"
#include "resource/byte_order.h"
#include "resource/sjis.h"

namespace velmira {

uint64_t SlotHeader::savedAt() const {
    // The low half is at offset 0 and the high half at 4.
    return uint64_t{readLe32(bytes_.data())} | uint64_t{readLe32(bytes_.data() + 4)} << 32;
}

void SlotHeader::setSavedAt(uint64_t fileTime) {
    writeLe32(bytes_.data(), static_cast<uint32_t>(fileTime));
    writeLe32(bytes_.data() + 4, static_cast<uint32_t>(fileTime >> 32));
}

int32_t SlotHeader::counter() const {
    // A stored 0xFFFFFFFF reads back as -1.
    return static_cast<int32_t>(readLe32(bytes_.data() + 12));
}

void SlotHeader::setCounter(int32_t value) {
    writeLe32(bytes_.data() + 12, static_cast<uint32_t>(value));
}

std::string_view SlotHeader::text(Line line) const {
    const char* start = reinterpret_cast<const char*>(bytes_.data() + textOffset(line));
    // The search stops after 255 bytes, so a line without a zero byte still ends there.
    return std::string_view(start, std::find(start, start + kTextBytes - 1, '\0') - start);
}

void SlotHeader::setText(Line line, std::string_view text) {
    size_t length = 0;
    while (length < text.size()) {
        // Advances by whole characters: 254 bytes followed by a double-byte character gives next
        // 256, which is past 255, so the line keeps 254 bytes.
        const size_t next = length + sjis::characterLength(text, length);
        if (next > kTextBytes - 1) break;
        length = next;
    }
    uint8_t* out = bytes_.data() + textOffset(line);
    std::memset(out, 0, kTextBytes);
    if (length > 0) std::memcpy(out, text.data(), length); // an empty view may hold no pointer
}

bool SlotHeader::drawThumbnail(const Surface& scene) {
    Surface thumb = thumbnail();
    // Blacked out first so that a failed scale leaves a black thumbnail; the frame is drawn after
    // scaling so that it covers the scene's edge pixels.
    std::memset(thumb.pixels(), 0, kThumbnailBytes);
    const bool scaled = scale(thumb, scene);
    for (int32_t y = 0; y < kThumbnailHeight; ++y) {
        uint8_t* row = thumb.row(y);
        if (y == 0 || y == kThumbnailHeight - 1) {
            std::memset(row, 255, size_t{kThumbnailWidth} * 3);
        } else {
            std::memset(row, 255, 3);
            std::memset(row + (kThumbnailWidth - 1) * 3, 255, 3);
        }
    }
    return scaled;
}

void SlotHeader::assign(const uint8_t* data, size_t size) {
    // Zeroed first so that a short file leaves the rest 0.
    bytes_.fill(0);
    if (data && size > 0) std::memcpy(bytes_.data(), data, std::min(size, kSize));
    for (Line line : {Line::Date, Line::Chapter, Line::Memo})
        bytes_[textOffset(line) + kTextBytes - 1] = 0;
}

} // namespace velmira
