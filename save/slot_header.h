// The header of a slot file: 25120 bytes that the save/load screen reads on their own to
// show a slot. All bytes not set are 0.
//
//   offset  size   content
//   0       8      time of saving: the local time as a FILETIME, little-endian
//   8       1      protect flag (0 or 1; set only by the save/load screen)
//   9       3      reserved
//   12      4      counter: the script variable "死亡回数" when saved, signed
//   16      256    date line "YYYY/MM/DD HH:MM", zero-terminated
//   272     256    chapter line: ChapterDate, a space, ChapterName, zero-terminated
//   528     256    memo, zero-terminated; empty when saved (a quick save writes its title
//                  here, see save/save_slots.h)
//   784     24336  thumbnail: 104 x 78 pixels of blue, green, red, rows top to bottom
//
// SlotHeader is those bytes with accessors, so what is read is what is written.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/surface.h"

namespace velmira {

class SlotHeader {
  public:
    static constexpr size_t kSize = 25120;
    static constexpr size_t kTextBytes = 256;
    static constexpr int32_t kThumbnailWidth = 104;
    static constexpr int32_t kThumbnailHeight = 78;
    static constexpr size_t kThumbnailOffset = 784;
    static constexpr size_t kThumbnailBytes = size_t{kThumbnailWidth} * kThumbnailHeight * 3;

    enum class Line : uint8_t { Date, Chapter, Memo };

    // Every byte 0.
    SlotHeader() : bytes_{} {}

    uint64_t savedAt() const;
    void setSavedAt(uint64_t fileTime);
    bool isProtected() const { return bytes_[8] != 0; }
    void setProtected(bool on) { bytes_[8] = on ? 1 : 0; }
    int32_t counter() const;
    void setCounter(int32_t value);

    // A text line up to its first zero byte (at most 255 bytes: the last byte of a line
    // is always 0 in a header that was read or set here).
    std::string_view text(Line line) const;
    // Stores a text line, cut to the 255 bytes that fit before the zero byte (never in
    // the middle of a double-byte character); the rest of the line becomes 0.
    void setText(Line line, std::string_view text);

    // The thumbnail's pixels as a Bgr24 surface over the header's own bytes.
    Surface thumbnail() {
        return Surface(PixelFormat::Bgr24, bytes_.data() + kThumbnailOffset, kThumbnailWidth,
                       kThumbnailHeight);
    }
    const uint8_t* thumbnailPixels() const { return bytes_.data() + kThumbnailOffset; }
    // The composed scene reduced onto the thumbnail by area averaging, with a one-pixel
    // white frame along its four edges. False (thumbnail black, framed) when the scene is
    // not a Bgr24 surface with pixels.
    bool drawThumbnail(const Surface& scene);

    // The raw bytes, as a slot file holds them.
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }
    // Takes the first kSize bytes of a file (a shorter one leaves the rest 0) and forces
    // the last byte of each text line to 0, as reading a header does.
    void assign(const uint8_t* data, size_t size);

  private:
    static size_t textOffset(Line line) { return 16 + static_cast<size_t>(line) * kTextBytes; }

    std::array<uint8_t, kSize> bytes_;
};

} // namespace velmira
