#include "save/memory_sections.h"

#include "resource/record_container.h"
#include "save/save_slots.h"
#include "script/script_state.h"

namespace velmira {

std::vector<uint8_t> takeSections(SavedGame& game) {
    const PlayTime time = game.script.playTime();
    RecordContainer body;
    recordSavedGame(body, game);
    game.script.setPlayTime(time);
    return body.bytes();
}

void applySections(SavedGame& game, std::vector<uint8_t> sections) {
    const PlayTime time = game.script.playTime();
    RecordContainer body = RecordContainer::forReading(std::move(sections));
    recordSavedGame(body, game);
    game.script.setPlayTime(time);
}

} // namespace velmira
