// A game's save sections kept in memory instead of a slot file: the body a save writes (the
// five sections of save/save_slots.h, by recordSavedGame, the one routine that writes and
// reads them), taken from the running game and applied to it again as a load applies a
// slot's body. Unlike a save, neither step touches the play time: what is kept in memory is
// not a saved game, and the time the player spent goes on counting. Beside the sections
// goes what a save does not keep: where the music and the ambient sound were in their
// files, so that applying the state goes on playing them from there instead of from their
// beginnings.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/sound_channels.h"

namespace velmira {

struct SavedGame;

struct MemorySections {
    std::vector<uint8_t> sections;
    SoundPositions sound;
};

// The sections as the game stands.
MemorySections takeSections(SavedGame& game);
// Puts the sections back as a loaded save's body: the script restarts from their positions
// once the running one has unwound (ScriptState::restore), pictures and sounds as they
// held, the local flags and the history. Global flags and read marks are not in them.
// The music and the ambient sound start at once where they were, or, with SoundStart::Held,
// stay silent (their names set) for the caller to start them (SoundChannels::resumeEnv,
// resumeBgm) at the moment their positions belong to.
enum class SoundStart : bool { Now, Held };
void applySections(SavedGame& game, MemorySections state, SoundStart start = SoundStart::Now);

} // namespace velmira
