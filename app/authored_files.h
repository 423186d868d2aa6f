// The game's loose files as an author writes them, read as velmira-tool pack would store
// them (velmira --dev): texts (.txt, .img) in UTF-8 or with LF line ends become Shift-JIS
// with CR LF (resource/source_text.h), and a picture (.png) the decoder refuses for its
// layout - 16 bits per sample, a palette, interlaced - is written again with 8 bits per
// sample (platform/png_conversion.h). A text with a character Shift-JIS cannot hold is
// not read; its place is the reason:
//   script\start.txt:3: column 7: U+00E9 has no Shift-JIS spelling
// A picture libpng cannot read either is read as it stands, and the decoder says why it
// cannot be drawn.
#pragma once

#include "resource/archive.h"

namespace velmira {

class AuthoredFiles final : public LooseFileConverter {
  public:
    bool converts(std::string_view name) const override;
    bool convert(std::string_view name, std::vector<uint8_t>& bytes,
                 std::string& reason) const override;
};

} // namespace velmira
