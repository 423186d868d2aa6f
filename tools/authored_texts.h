// Loose texts as an author writes them, for the tools that read a game being written (lint,
// explore): converted as velmira-tool pack stores them and velmira --dev reads them - UTF-8
// to Shift-JIS, LF line ends to CR LF (resource/source_text.h). Pictures are read as they
// stand. A text with a character Shift-JIS cannot spell is not read; the reason names the
// character.
#pragma once

#include "resource/archive.h"

namespace velmira::tool {

class AuthoredTexts final : public LooseFileConverter {
  public:
    bool converts(std::string_view name) const override;
    bool convert(std::string_view name, std::vector<uint8_t>& bytes,
                 std::string& reason) const override;
};

} // namespace velmira::tool
