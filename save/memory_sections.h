// A game's save sections kept in memory instead of a slot file: the body a save writes (the
// five sections of save/save_slots.h, by recordSavedGame, the one routine that writes and
// reads them), taken from the running game and applied to it again as a load applies a
// slot's body. Unlike a save, neither step touches the play time: what is kept in memory is
// not a saved game, and the time the player spent goes on counting.
#pragma once

#include <cstdint>
#include <vector>

namespace velmira {

struct SavedGame;

// The sections as the game stands.
std::vector<uint8_t> takeSections(SavedGame& game);
// Puts the sections back as a loaded save's body: the script restarts from their positions
// once the running one has unwound (ScriptState::restore), pictures and sounds as they
// held, the local flags and the history. Global flags and read marks are not in them.
void applySections(SavedGame& game, std::vector<uint8_t> sections);

} // namespace velmira
