// The script's `movie` line: the layers and every sound stop (the music and the ambient
// sound forgotten, so that they do not come back afterwards and a save made after it
// records none), the screen goes black, and the movie plays over the window until it
// ends, the player cancels (action 3) or the program quits. Other actions do not end it;
// the screen-mode actions switch the mode as in a timed wait. The movie is polled once a
// second through the waiting pump, which keeps the window alive in between. A movie that
// cannot be played (a missing file, a file nothing can decode, a missing decoder, a
// machine that plays no movies) leaves a trace line saying why, and the script goes on at
// once over the black screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/main_window.h"
#include "app/message_pump.h"
#include "app/screen.h"
#include "audio/sound_channels.h"
#include "platform/movie_player.h"
#include "resource/archive.h" // moviePath
#include "resource/preferences.h"
#include "resource/trace.h"
#include "script/command_table.h"

namespace velmira {

// The movie's volume in hundredths of a decibel: the music's preference through the
// volume law, silent while the music channel is off.
int32_t movieVolume(const UserPreferences& preferences);

class MovieCommand {
  public:
    static constexpr uint32_t kPollMs = 1000;

    // player: null where the platform plays no movies.
    // gameFolder: where relative movie paths are looked for after the working directory.
    MovieCommand(Screen& screen, MessagePump& pump, MainWindow& window, platform::Clock& clock,
                 SoundChannels& sound, const UserPreferences& preferences,
                 platform::MoviePlayer* player, const Trace& trace, std::string gameFolder)
        : screen_(screen), pump_(pump), window_(window), clock_(clock), sound_(sound),
          preferences_(preferences), player_(player), trace_(trace),
          gameFolder_(std::move(gameFolder)) {}

    void bind(CommandTable& commands);
    // Plays the movie; false once quitting.
    bool play(std::string_view sjisName);

  private:
    Screen& screen_;
    MessagePump& pump_;
    MainWindow& window_;
    platform::Clock& clock_;
    SoundChannels& sound_;
    const UserPreferences& preferences_;
    platform::MoviePlayer* player_;
    const Trace& trace_;
    std::string gameFolder_;
};

} // namespace velmira
