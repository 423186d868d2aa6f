// A short notice over the frame: a word after a quick save, a quick load or a save or load
// that failed. It shows for a moment in the top right corner of the window, over whatever
// the frame shows, and is never part of the picture (a thumbnail, a save, a transition's
// captured frame).
#pragma once

#include <string_view>

namespace velmira {

class Notices {
  public:
    virtual ~Notices() = default;
    // Shows the notice (Shift-JIS), in place of one still showing; an empty text shows
    // nothing.
    virtual void post(std::string_view text) = 0;
};

} // namespace velmira
