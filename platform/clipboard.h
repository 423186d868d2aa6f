// The system clipboard, for the text the player copies out of the game (the version
// report). An optional capability: where there is none, nothing can be copied.
#pragma once

#include <string_view>

namespace velmira::platform {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts UTF-8 text on the clipboard; false when the system refused it.
    virtual bool setText(std::string_view utf8) = 0;
};

} // namespace velmira::platform
