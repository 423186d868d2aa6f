// The system's speech service, for players who have the game read to them: a page as it
// appears, the choices, the item a screen's keyboard focus is on. Each new text stops
// what was being said, as a player moving through a screen expects.
#pragma once

#include <string_view>

namespace velmira::platform {

class Speech {
  public:
    virtual ~Speech() = default;
    // Stops what is being said and says text (UTF-8). False when the service cannot be
    // reached (it is not installed or not running): nothing is said, and a later call
    // tries again.
    virtual bool speak(std::string_view textUtf8) = 0;
    // Stops what is being said, and what waits to be said.
    virtual void stop() = 0;
};

} // namespace velmira::platform
