// The game's loose files as an author writes them, made what the engine reads: the one
// routine velmira-tool pack stores them by, and velmira --dev, lint and explore read them
// by. Texts (.txt, .img) in UTF-8 or with LF line ends become Shift-JIS with CR LF
// (resource/source_text.h); a picture (.png) the decoder refuses for its layout - 16 bits
// per sample, a palette, fewer than 8 bits, interlaced - is written again by libpng with
// 8 bits per sample (platform/png_conversion.h). A picture libpng cannot read either, or
// one beyond the decoder's limits, is kept as it stands, and the decoder says why it
// cannot be drawn. Members of archives are a player's game: never converted.
//
// As the archive index's converter, a text with a character Shift-JIS cannot hold is not
// read; its place is the reason (the trace is Shift-JIS, so the character by its number):
//   script\start.txt:3: column 7: U+00E9 has no Shift-JIS spelling
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resource/archive.h"

namespace velmira {

// What storing an author's picture made of it.
struct AuthoredPicture {
    // Why the decoder refuses the picture as the author saved it, judged from its header
    // ("a palette picture (…)", static text); null when it draws it as it is.
    const char* refusal = nullptr;
    // The refused picture was written again; what it became ("8-bit RGBA").
    bool converted = false;
    std::string description;
    // Why libpng could not convert a refused picture, which is then kept as it is.
    std::string error;
};

// Makes bytes (a whole PNG file) the picture the engine reads, as pack stores it.
AuthoredPicture storeAuthoredPicture(std::vector<uint8_t>& bytes);

class AuthoredFiles final : public LooseFileConverter {
  public:
    bool converts(std::string_view name) const override;
    bool convert(std::string_view name, std::vector<uint8_t>& bytes,
                 std::string& reason) const override;
};

} // namespace velmira
