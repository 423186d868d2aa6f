#include "platform/sdl/sdl_movie_player.h"

#include <utility>

namespace velmira::platform {

SdlMoviePlayer::SdlMoviePlayer(SdlWindow& window)
    : window_(window), frameEvent_(SDL_RegisterEvents(1)) {}

bool SdlMoviePlayer::open(const std::string& path, int32_t volume, std::string& cause) {
    close();
    if (frameEvent_ == static_cast<Uint32>(-1) || !window_.exists()) {
        cause = "no window to show it in";
        return false;
    }
    if (!movie_) movie_ = makeGstMovie(GstMovie::Pace::RealTime, this, &cause);
    if (!movie_ || !movie_->open(path, window_.frameWidth(), window_.frameHeight(), cause))
        return false;
    movie_->setVolume(volume);
    movie_->play();
    return true;
}

bool SdlMoviePlayer::poll() {
    if (!playing()) return false;
    // An error while playing ends the movie as its end does: the script goes on.
    if (movie_->pollBus() != GstMovie::Status::Playing) close();
    return true;
}

void SdlMoviePlayer::close() {
    // Stopping the pipeline joins its threads: no frame arrives after this.
    if (movie_) movie_->close();
    std::lock_guard lock(mutex_);
    arrived_.reset();
    announced_ = false;
}

void SdlMoviePlayer::frameArrived(GstMovie::Picture picture) {
    std::lock_guard lock(mutex_);
    arrived_ = std::move(picture);
    if (announced_) return; // the waiting event shows this newer frame
    SDL_Event e{};
    e.type = frameEvent_;
    announced_ = SDL_PushEvent(&e) == 1;
}

bool SdlMoviePlayer::filter(const SDL_Event& event) {
    if (event.type == frameEvent_) {
        GstMovie::Picture picture;
        {
            std::lock_guard lock(mutex_);
            announced_ = false;
            picture = std::move(arrived_);
        }
        // A frame that arrived before the movie was closed is not shown over the game.
        if (playing())
            picture.read(window_.frameWidth(), window_.frameHeight(),
                         [&](const GstMovie::Planes& planes) {
                             if (window_.presentPlanar(planes.data, planes.stride)) ++framesShown_;
                         });
        return true;
    }
    if (event.type == SDL_WINDOWEVENT && playing() &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        window_.repaint();
    return false;
}

} // namespace velmira::platform
