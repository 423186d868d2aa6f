// How a pump turn of a waiting loop runs: which shortcut tables translate keys (the
// input context) and whether the turn idles first. The script's waits, the message
// display and the engine's own screens all name them.
#pragma once

#include <cstdint>

namespace velmira {

// Input contexts of pumpAndPollInput: which accelerator tables translate keys.
enum class InputContext : uint8_t {
    Game = 0, // a message or timed wait of the script, screen effects
    ChoiceMenu = 1,
    SystemScreen = 2, // history, save/load screen, movies, the hidden message window
};

// Whether a pump turn idles (1 ms, or until an event while minimised) before it looks.
enum class IdleSleep : bool { No, Yes };

} // namespace velmira
