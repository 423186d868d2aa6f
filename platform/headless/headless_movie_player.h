// The headless movie player: the file is decoded for real (GStreamer's module, platform/gstreamer/)
// and played against the virtual clock for its own length, each frame written into the
// recorded window when the clock reaches its time, so that a shot taken during a movie
// shows the frame a player would have seen then. Its sound is decoded but not heard (the
// run's --audio-out records the engine's mixer only). The run log tells what happened:
//   movie "op.ogv" opened, 3000 ms, volume -602
//   movie "op.ogv" cannot be played: no such file
//   movie "op.ogv" ended                 (its length reached: the poll that saw it closes it)
//   movie "op.ogv" closed after 1016 ms  (closed before its end: cancelled, or a quit)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gstreamer/gst_movie.h"
#include "platform/movie_player.h"

namespace velmira::platform {

class FrameRecorder;
class RunLog;
class VirtualClock;

class HeadlessMoviePlayer final : public MoviePlayer {
  public:
    HeadlessMoviePlayer(VirtualClock& clock, FrameRecorder& window, RunLog& log)
        : clock_(clock), window_(window), log_(log) {}

    bool open(const std::string& path, int32_t volume, std::string& cause) override;
    // Shows the frame due now, then ends the movie once its length has passed.
    bool poll() override;
    void close() override;
    bool playing() const override { return movie_ && movie_->isOpen(); }

    // Writes the frame due at the clock's present time into the window (before a shot).
    void catchUp();
    // The length the movie plays for, in virtual ms (a file that does not say: until its
    // last frame).
    int64_t lengthMs() const { return lengthMs_; }

  private:
    uint64_t playedMs() const;

    VirtualClock& clock_;
    FrameRecorder& window_;
    RunLog& log_;
    std::unique_ptr<GstMovie> movie_; // made by the first movie
    GstMovie::Frame frame_;
    std::string path_;
    uint64_t startMs_ = 0;
    int64_t lengthMs_ = -1;
};

} // namespace velmira::platform
