/*
 * Plays a movie against the virtual clock. open closes any earlier movie, starts the decoder and
 * stores the clock's start time. catchUp pulls the frames due by the played time and shows only
 * the newest. poll ends the movie when its length has passed or, for an unknown length, when its
 * frames run out.
 */
#include "platform/headless/headless_movie_player.h"

#include "platform/headless/frame_recorder.h"
#include "platform/headless/run_log.h"
#include "platform/headless/virtual_clock.h"

namespace velmira::platform {

bool HeadlessMoviePlayer::open(const std::string& path, int32_t volume, std::string& cause) {
    // Closing first means a second open logs the earlier movie's closing line before its path is
    // replaced.
    close();
    path_ = path;
    // The decoder is made once and reused by later opens; if it cannot be made, movie_ stays null
    // and the failure line below reports the cause it was given.
    if (!movie_) movie_ = makeGstMovie(GstMovie::Pace::Pulled, nullptr, &cause);
    // A window that keeps no frame now keeps none later in the run (its shots only run
    // out): this movie's pictures would never be seen.
    if (movie_) movie_->setPicturesWanted(window_.keepsFrames());
    if (!window_.exists()) {
        cause = "no window to show it in";
    } else if (movie_ && movie_->open(path, window_.width(), window_.height(), cause)) {
        startMs_ = clock_.elapsedMs();
        lengthMs_ = movie_->durationMs();
        movie_->setVolume(volume);
        movie_->play();
        log_.write("movie \"" + path + "\" opened, " +
                   (lengthMs_ >= 0 ? std::to_string(lengthMs_) + " ms" : "length unknown") +
                   ", volume " + std::to_string(volume));
        catchUp();
        return true;
    }
    log_.write("movie \"" + path + "\" cannot be played: " + cause);
    return false;
}

uint64_t HeadlessMoviePlayer::playedMs() const {
    return clock_.elapsedMs() - startMs_;
}

void HeadlessMoviePlayer::catchUp() {
    if (!playing()) return;
    bool fresh = false;
    // Each successful call overwrites frame_, so after a jump of, say, 500 ms only the last frame
    // drained reaches the window.
    while (movie_->nextFrameUpTo(playedMs(), frame_))
        fresh = true;
    if (fresh && !frame_.bgr.empty()) window_.showMovieFrame(frame_.bgr.data(), frame_.stride);
}

bool HeadlessMoviePlayer::poll() {
    if (!playing()) return false;
    catchUp();
    std::string why;
    if (movie_->pollBus(&why) == GstMovie::Status::Failed) {
        log_.write("movie \"" + path_ + "\" failed: " + why);
        movie_->close();
        return true;
    }
    const bool over =
        lengthMs_ >= 0 ? playedMs() >= static_cast<uint64_t>(lengthMs_) : movie_->framesEnded();
    if (over) {
        log_.write("movie \"" + path_ + "\" ended");
        movie_->close();
    }
    return true;
}

void HeadlessMoviePlayer::close() {
    if (!playing()) return;
    log_.write("movie \"" + path_ + "\" closed after " + std::to_string(playedMs()) + " ms");
    movie_->close();
}

} // namespace velmira::platform
