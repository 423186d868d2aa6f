// The clipboard through SDL (the X11 or Wayland selection of the game window).
#pragma once

#include "platform/clipboard.h"

namespace velmira::platform {

class SdlClipboard final : public Clipboard {
  public:
    bool setText(std::string_view utf8) override;
};

} // namespace velmira::platform
