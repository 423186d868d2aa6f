// The choice menu as `SELECT` sees it: the block's lines are handed over one by one,
// then the player picks one. The choice menu (ui/choice_menu.h) implements it; tests
// script the answer. The defaults are those of a runner with nobody to ask: every line
// is taken and no choice is ever made, so no branch runs.
#pragma once

#include <string_view>

namespace velmira {

class Chooser {
  public:
    virtual ~Chooser() = default;
    // Starts a new list. An empty layout selects text buttons, a name a map file; the
    // result is ignored by `SELECT`, which adds its lines either way.
    virtual bool begin(std::string_view layout) { return true; }
    // Adds the whole text of one choice line as choice number (1 = first listed line).
    // A line left out (hidden, or failing in map mode) still keeps its number.
    virtual bool add(int number, std::string_view line) { return true; }
    // Lets the player choose; the chosen number, or 0 when the wait was abandoned
    // (quit, a loaded save, back to the title).
    virtual int run() { return 0; }
};

} // namespace velmira
