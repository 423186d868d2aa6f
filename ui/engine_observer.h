// What the engine did that automation and tests watch: every page of text and how it
// ended, the choices offered and taken, the history opened and the voices replayed in it,
// the save/load screen and what was done to its slots, the slots saved and loaded. The
// engine reports to one observer given at its construction; the headless program prints
// what it hears in its report, the real program listens to nothing. The observer is also
// the script step's line recorder: lineRun(name, line) hears every script line the step
// reads and runs. Every function has an empty default, so an observer overrides only what
// it watches.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "save/save_observer.h"
#include "script/line_recorder.h"

namespace velmira {

// What became of a page of text.
struct PageEvent {
    enum class Kind : uint8_t {
        Shown,        // the page starts: name and text (Shift-JIS, text as the history keeps it)
        Revealed,     // the whole text is out
        Advanced,     // the player turned the page
        AutoAdvanced, // auto mode turned it (timer or the voice's end)
        Skipped,      // skipping passed it
        Left,         // abandoned: the script position changed, or the program quits
    };
    Kind kind = Kind::Shown;
    std::string_view name;
    std::string_view text;
    // Shown: a voice plays as the page starts (the voice reads it).
    bool voiced = false;
};

// One choice as a choice menu offers it (texts and names in Shift-JIS).
struct OfferedChoice {
    int32_t number = 0;     // its number in the block: hidden lines count too
    std::string_view text;  // a text choice's text; a map choice's icon name
    std::string_view place; // a map choice's place name; empty for a text choice
    bool enabled = true;    // a map choice greyed out by its condition cannot be taken
    int32_t x = -1, y = -1; // a screen point a click takes it at (-1: none, it cannot be)
};

// What became of a timed click challenge (the script's `custom`).
enum class ChallengeEvent : uint8_t {
    Disabled,    // not run: its enable variable is 0
    AlreadyDone, // not run: its result variable is already set
    Started,     // the clock shows and the start sound plays
    Succeeded,   // the player hit the clock in time: the result variable is 1
    TimedOut,    // the four seconds ran out
    Left,        // the program quits (counted as a time-out)
};

class EngineObserver : public LineRecorder, public SaveObserver {
  public:
    virtual ~EngineObserver() = default;

    virtual void page(const PageEvent& event) {}
    // A choice menu opens with these choices (the hidden ones left out; none at all when
    // every line was hidden).
    virtual void choiceShown(std::span<const OfferedChoice> choices) {}
    // The menu closed: the number taken, or 0 when it was left without a choice (quit, a
    // loaded save, back to the title).
    virtual void choiceChosen(int32_t number) {}
    // saved() and loaded(): see SaveObserver.
    // The history (the history screen) opened.
    virtual void historyOpened() {}
    // The player replayed the voice of a history entry: its path (Shift-JIS, the voice
    // folder, "\" and the name); played is false when nothing sounds (the file is missing
    // or does not decode, or there is no sound device).
    virtual void voiceReplayed(std::string_view voice, bool played) {}
    // The save/load screen opened, in save mode or in load mode.
    virtual void slotScreenOpened(bool saveMode) {}
    // On the save/load screen the player protected a slot or took its protection away,
    // deleted its file, or wrote its memo (Shift-JIS), each once it is on the disk.
    virtual void slotProtected(int32_t slot, bool on) {}
    virtual void slotDeleted(int32_t slot) {}
    virtual void memoWritten(int32_t slot, std::string_view memo) {}
    // A system screen (the history, the save/load screen) closed.
    virtual void screenClosed() {}
    // The root script ran to its end; the next turn starts "start.txt" again.
    virtual void rootScriptEnded() {}
    // A timed click challenge: whether it ran, its start and how it ended.
    virtual void challenge(ChallengeEvent event) {}
    // Keyboard navigation on one of the engine's screens moved to an item: what it is, in
    // words to be read to the player (UTF-8), e.g. "スロット 3、12/14 08:30、メモ".
    virtual void focusMoved(std::string_view wordsUtf8) {}
};

} // namespace velmira
