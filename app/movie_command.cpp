#include "app/movie_command.h"

#include "audio/sound_device.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "ui/actions.h"

namespace velmira {

int32_t movieVolume(const UserPreferences& preferences) {
    return preferences.bgmOn ? volumeToAttenuation(preferences.bgmVolume) : -10000;
}

void MovieCommand::bind(CommandTable& commands) {
    commands.bind("movie", [this](const TokenList& args) {
        play(args.token(0));
        return true;
    });
}

bool MovieCommand::play(std::string_view sjisName) {
    // Nothing of the scene or the sound before it survives the movie.
    screen_.layers().clearAll();
    screen_.transitions().setNextCrossFade(0);
    sound_.stopBgm(KeepName::No);
    sound_.stopEnv(KeepName::No);
    sound_.stopSe();
    FrameBuffers& frames = screen_.frames();
    for (OwnedSurface* buffer : {&frames.front, &frames.scene, &frames.previous})
        fillScreen(*buffer, Rgb{0, 0, 0}, frames.size);
    frames.frontChanged();
    screen_.present();

    const std::string path = moviePath(sjisName, gameFolder_);
    std::string cause = path.empty() ? "the name leaves the game's folder"
                        : !player_   ? "this machine plays no movies"
                                     : std::string();
    if (path.empty() || !player_ || !player_->open(path, movieVolume(preferences_), cause)) {
        if (player_) player_->close();
        trace_.write("movie \"" + std::string(sjisName) +
                     "\" cannot be played: " + platform::utf8ToSjisDropping(cause));
        return !pump_.quitSeen();
    }

    InputState& input = pump_.input();
    input.clearPendingAction();
    bool running = true;
    uint32_t nextPoll = clock_.now();
    for (;;) {
        if (platform::reached(clock_.now(), nextPoll)) {
            // The poll that sees the end closes the movie: the script goes on at once
            // rather than a poll later.
            if (!player_->poll() || !player_->playing()) break;
            nextPoll = clock_.now() + kPollMs;
        }
        // The turn blocks until the next poll unless the player acts first.
        NextDue due(clock_.now());
        due.at(nextPoll);
        if (!pump_.pumpAndPollInput(InputContext::SystemScreen, due)) {
            running = false;
            break;
        }
        const int32_t action = input.pendingAction();
        if (action == kActionCancel) break;
        // Switching the screen mode goes on under the movie; every other action is
        // dropped, so that none is taken for an answer after it.
        if (action != 0) {
            window_.serveScreenModeAction(action);
            input.clearPendingAction();
        }
    }
    player_->close();
    input.clearPendingAction();
    // The window showed the movie: the black screen comes back at once.
    screen_.paint();
    return running;
}

} // namespace velmira
