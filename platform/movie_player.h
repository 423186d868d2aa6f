// Movies: a video file played over the whole client area of the main window, with its
// sound, until it ends or the engine closes it. The engine opens one movie at a time and
// polls it without blocking; while one is open the engine presents nothing and leaves
// the window's repainting to the movie.
//
// An optional capability: where the machine cannot play movies at all (no media
// framework, or none of the parts a movie needs) the platform hands out none, every
// `movie` line continues at once and the version report says so.
#pragma once

#include <cstdint>
#include <string>

namespace velmira::platform {

class MoviePlayer {
  public:
    virtual ~MoviePlayer() = default;

    // Opens the file at path (UTF-8, as it stands: a relative path is taken from the
    // working directory) and starts it playing, drawn over the whole client area at the
    // window's frame size with the window's own scaling, its sound at volume hundredths
    // of a decibel (0 full, -10000 silent). A movie still open is closed first. False,
    // with why in `cause` (plain text), when the file is missing, cannot be read, holds
    // nothing playable or needs a decoder the machine lacks (which is named).
    virtual bool open(const std::string& path, int32_t volume, std::string& cause) = 0;
    // Without blocking: false when no movie is open; otherwise true, also in the call
    // that sees the movie's end (or a failure while it plays), which closes it.
    virtual bool poll() = 0;
    // Stops and forgets the movie; nothing happens when none is open.
    virtual void close() = 0;
    // A movie is open: the window shows the movie, not the engine's frames.
    virtual bool playing() const = 0;
};

} // namespace velmira::platform
