// Movies in the SDL window: GStreamer's playbin (platform/gstreamer/gst_movie.h, its module
// opened by the first movie) decodes the file and plays its sound on the desktop's audio sink; its
// frames, scaled to the window's frame size, go through the window's planar movie texture, so the
// movie is letterboxed and scaled exactly as the game's frames are, in a window or full screen.
//
// A frame arrives on GStreamer's streaming thread: it is held (not copied) and announced
// by an SDL event of the player's own, at most one waiting at a time; the event queue
// hands that event to the player (SdlEventFilter) on the main thread, which presents the
// newest frame. An expose while a movie plays draws the movie's last frame again.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <SDL.h>

#include "platform/gstreamer/gst_movie.h"
#include "platform/movie_player.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"

namespace velmira::platform {

class SdlMoviePlayer final : public MoviePlayer,
                             public SdlEventFilter,
                             private GstMovie::FrameListener {
  public:
    explicit SdlMoviePlayer(SdlWindow& window);
    ~SdlMoviePlayer() override { close(); }
    SdlMoviePlayer(const SdlMoviePlayer&) = delete;
    SdlMoviePlayer& operator=(const SdlMoviePlayer&) = delete;

    bool open(const std::string& path, int32_t volume, std::string& cause) override;
    bool poll() override;
    void close() override;
    bool playing() const override { return movie_ && movie_->isOpen(); }

    // SdlEventFilter: the player's frame events; exposes while it plays are seen (and
    // passed on).
    bool filter(const SDL_Event& event) override;

    // Frames shown since the player was made (the benchmark's count).
    uint64_t framesShown() const { return framesShown_; }

  private:
    void frameArrived(GstMovie::Picture picture) override;

    SdlWindow& window_;
    Uint32 frameEvent_;
    std::unique_ptr<GstMovie> movie_; // made by the first movie
    std::mutex mutex_;
    GstMovie::Picture arrived_; // the newest frame from the streaming thread
    bool announced_ = false;    // an event for it waits in SDL's queue
    uint64_t framesShown_ = 0;
};

} // namespace velmira::platform
