// Rollback: the last pages' states in memory, so that a player who read past a line too
// fast goes back to it and reads it again as it was.
//
// A page state is the save sections with the music's and the ambient sound's positions
// (save/memory_sections.h), taken where the resume point
// moves at the end of a page (ScriptHost::pageEnded), once per page: loading it resumes the
// script at the lines that lead to the next page, over the pictures, sounds, local flags and
// history as they stood, so going back one page restores the state before the current one
// and the script shows that page again as it first did. Going forward is the script running
// on from there, as it does after a load; a different choice takes the other branch, and
// the states after it are gone already. At most kPages states are kept, the oldest giving
// way.
//
// The music and the ambient sound are taken where they stood as the page the state leads
// to was first shown (the message handed to the page display), and a step back starts
// them there as that page is shown again: what sounds from the page on is what sounded
// the first time, whatever time the script took to unwind and run up to it. A state that
// leads to a choice menu instead of a message has the positions of its page's end, and
// starts them as it is applied.
//
// What outlives a playthrough is not taken back: read marks are a set (marking a line
// again changes nothing), and global flags are held (FlagStore::holdGlobals) while the
// script runs again through the lines it had already run - until the page the player went
// back from is shown again, a choice differs from the one taken the first time, or a load
// or the title restarts the script - so that `回数 = 回数 + 1` on a replayed page counts
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "save/memory_sections.h"
#include "save/save_slots.h"

namespace velmira {

struct EnginePreferences;

// What the window's corner says as Shift+B turns rollback on or off (Shift-JIS): "巻き戻し オン",
// "巻き戻し オフ".
inline constexpr char kRollbackOnNotice[] = "\x8a\xaa\x82\xab\x96\xdf\x82\xb5 \x83\x49\x83\x93";
inline constexpr char kRollbackOffNotice[] = "\x8a\xaa\x82\xab\x96\xdf\x82\xb5 \x83\x49\x83\x74";

class Rollback {
  public:
    static constexpr size_t kPages = 100;

    // game: the owners of the sections; preferences: whether rollback is on, read at each
    // use (off: no state is taken, and none is kept from before).
    Rollback(SavedGame game, const EnginePreferences& preferences);

    // The step loop's course (script/script_host.h). A restart that is not a step back's (a
    // load, back to the title) ends a replay: what runs next was not run before.
    void scriptRestarts();
    void messageShown();
    void pageEnded();
    void choiceTaken(int32_t number);

    // Goes back one page: the state before the current page's is applied (the script
    // restarts from it, ScriptState::restore). False, nothing changed, while rollback is
    // off or no earlier page is kept.
    bool stepBack();

    // The states kept, and their bytes.
    size_t pages() const { return ring_.size(); }
    size_t bytes() const;
    // Global flags are held while pages already run are run again.
    bool replaying() const { return replayMessages_ > 0; }

  private:
    struct Page {
        // The positions are those of the music and ambient sound as the page the state leads
        // to was shown (as the state was taken, until then).
        MemorySections state;
        bool shown = false;
        // What happened after the state was taken, until the next one: the messages shown
        // and the choices taken, which a replay meets again.
        uint32_t messages = 0;
        std::vector<int32_t> choices;
    };
    bool on() const;
    void endReplay();

    SavedGame game_;
    const EnginePreferences& preferences_;
    std::deque<Page> ring_;
    // A message was shown since the last state was taken (or none is kept yet).
    bool due_ = true;
    // A step back was made: the next restart is its own.
    bool steppedBack_ = false;
    // While replaying: the messages still to be shown again and the choices still to be
    // met again, in order.
    uint32_t replayMessages_ = 0;
    std::deque<int32_t> replayChoices_;
    // A step back left the music and the ambient sound silent until its page shows.
    bool soundHeld_ = false;
};

} // namespace velmira
