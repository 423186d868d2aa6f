// The sounds velmira-tool new puts into a game: files of the sample's sound generator
// (tools/sample_sound), made at build time and carried inside the tool.
#pragma once

#include <cstdint>
#include <span>

extern "C" {
extern const uint8_t velmira_new_game_music[], velmira_new_game_music_end[];
extern const uint8_t velmira_new_game_effect[], velmira_new_game_effect_end[];
extern const uint8_t velmira_new_game_voice[], velmira_new_game_voice_end[];
extern const uint8_t velmira_new_game_sound_test[], velmira_new_game_sound_test_end[];
}

namespace velmira::tool {

struct NewGameSounds {
    std::span<const uint8_t> music;     // the sample's dusk music, with its loop points
    std::span<const uint8_t> effect;    // a bell struck once
    std::span<const uint8_t> voice;     // the keeper's first line
    std::span<const uint8_t> soundTest; // the settings dialog's short test loop
};

inline NewGameSounds newGameSounds() {
    return {{velmira_new_game_music, velmira_new_game_music_end},
            {velmira_new_game_effect, velmira_new_game_effect_end},
            {velmira_new_game_voice, velmira_new_game_voice_end},
            {velmira_new_game_sound_test, velmira_new_game_sound_test_end}};
}

} // namespace velmira::tool
