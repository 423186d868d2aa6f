// The headless player's hand at the choice menus and click challenges. Choices come from a
// list (--choose 2,1,3: one taken as each menu or challenge opens, in order) or from the
// timeline ("choose N": taken by the menu open when it falls due). A choice is taken as a
// player takes it, by clicking it: a move, a press and a release at the point the menu gave
// for it; a choice without a point (a challenge left to run out) by doing nothing. While a list is
// given, Ctrl is held from the start: the forced skip passes every page and wait, read or
// not, whatever the player's skip rule, so a route stops only where it chooses.
//
// When the list runs out at a menu, or names a choice the menu does not offer, the run
// has done what it was asked: the answer says so and the caller ends the run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmira::platform {

class RunLog;
class TimelineEventQueue;

class ScriptedChooser {
  public:
    // One choice of an open menu: its number and a point of the screen that takes it (x < 0:
    // none, the choice is taken by doing nothing).
    struct Offer {
        int32_t number = 0;
        int32_t x = 0, y = 0;
    };
    enum class Answer : uint8_t {
        Chosen,     // a click is on its way
        Waiting,    // no list: the menu waits for the timeline or the player
        RanOut,     // the list is used up
        NotOffered, // the list's next number is not among the offers
    };

    // list: the --choose numbers, or none. With a list, Ctrl goes down before anything else.
    ScriptedChooser(TimelineEventQueue& events, RunLog& log,
                    std::optional<std::vector<int32_t>> list);

    bool listGiven() const { return list_.has_value(); }
    // The numbers taken from the list so far.
    const std::vector<int32_t>& taken() const { return taken_; }
    // The list's next number (0 when none is left).
    int32_t next() const;

    // A menu opened with these choices (the enabled ones a click can take).
    Answer offer(std::vector<Offer> offers);
    // The menu closed. Until the engine says so the menu counts as open, even after a
    // click was sent: another input of the same turn (a quick save's key) may take the
    // pending action in its place, and the menu then stays up.
    void closed() {
        open_ = false;
        offers_.clear();
    }
    // A timeline's "choose N": clicks choice N of the open menu; false (and a report
    // line) when no menu is open or it does not offer N.
    bool choose(int32_t number);

  private:
    bool click(int32_t number);

    TimelineEventQueue& events_;
    RunLog& log_;
    std::optional<std::vector<int32_t>> list_;
    size_t position_ = 0;
    std::vector<int32_t> taken_;
    std::vector<Offer> offers_;
    bool open_ = false; // a menu or challenge is up
};

} // namespace velmira::platform
