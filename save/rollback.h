// Rollback: the last pages' states in memory, so that a player who read past a line too
// fast goes back to it and reads it again as it was.
//
// A page state is the save sections (save/memory_sections.h), taken where the resume point
// moves at the end of a page (ScriptHost::pageEnded), once per page: loading it resumes the
// script at the lines that lead to the next page, over the pictures, sounds, local flags and
// history as they stood, so going back one page restores the state before the current one
// and the script shows that page again as it first did. Going forward is the script running
// on from there, as it does after a load; a different choice takes the other branch, and
// the states after it are gone already. At most kPages states are kept, the oldest giving
// way.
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
        std::vector<uint8_t> sections;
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
};

} // namespace velmira
