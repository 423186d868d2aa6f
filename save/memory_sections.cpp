/*
 * Takes and applies in-memory save sections through recordSavedGame, which writes into a fresh
 * container or reads from one built over kept bytes. Both keep the play time as it stood before
 * the call.
 */
#include "save/memory_sections.h"

#include "resource/record_container.h"
#include "save/save_slots.h"
#include "script/script_state.h"

namespace velmira {

MemorySections takeSections(SavedGame& game) {
    const PlayTime time = game.script.playTime();
    RecordContainer body;
    recordSavedGame(body, game);
    // Restoring the time read beforehand leaves it unchanged, whatever recording did to it.
    game.script.setPlayTime(time);
    return MemorySections{body.bytes(), game.sound.positions()};
}

void applySections(SavedGame& game, MemorySections state, SoundStart start) {
    const PlayTime time = game.script.playTime();
    RecordContainer body = RecordContainer::forReading(std::move(state.sections));
    game.sound.holdNextRead();
    recordSavedGame(body, game);
    if (start == SoundStart::Now) {
        game.sound.resumeEnv(state.sound.env);
        game.sound.resumeBgm(state.sound.bgm);
    }
    game.script.setPlayTime(time);
}

} // namespace velmira
