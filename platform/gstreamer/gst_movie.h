// A movie file decoded by GStreamer: `playbin` with the video scaled, its aspect kept
// inside black borders, to frames of the window's frame size, handed to the backend by an
// app sink. Both backends play movies through it:
//   - Pace::RealTime (the real window): the pipeline runs on the system clock with its
//     sound on the desktop's audio sink; each frame goes to the FrameListener on
//     GStreamer's streaming thread as it falls due, as planar YUV 4:2:0 (I420), the form
//     most decoders give: nothing is converted or copied before the window's texture
//     takes it.
//   - Pace::Pulled (headless runs): nothing is synchronised to any clock and the sound
//     is decoded but not heard; the owner pulls BGR frames in order as its own clock
//     reaches their times, so a run never depends on how fast the machine decodes.
// The bus is read without blocking (no GLib main loop runs). Main thread only, but for
// the listener.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace velmira::platform {

// Starts GStreamer once for the process; true when it started and has the elements every
// movie needs (playbin, the app sink, colour conversion and scaling). Otherwise why says
// what is missing.
bool gstMoviesAvailable(std::string* why = nullptr);

class GstMovie {
  public:
    enum class Pace : bool { RealTime, Pulled };

    // The three planes of an I420 frame: Y at full size, U and V at half the width and
    // height (rounded up), each with its own row stride.
    struct Planes {
        const uint8_t* data[3] = {};
        int32_t stride[3] = {};
    };

    // A RealTime frame: GStreamer's own buffer, held rather than copied. Move-only; any
    // thread may read or release it.
    class Picture {
      public:
        Picture() = default;
        explicit Picture(GstSample* sample) : sample_(sample) {}
        Picture(Picture&& other) noexcept : sample_(std::exchange(other.sample_, nullptr)) {}
        Picture& operator=(Picture&& other) noexcept {
            if (this != &other) {
                reset();
                sample_ = std::exchange(other.sample_, nullptr);
            }
            return *this;
        }
        ~Picture() { reset(); }
        void reset();
        bool empty() const { return sample_ == nullptr; }
        // Calls use with the planes while the buffer is mapped. False, without calling
        // it, when the picture is empty or not an I420 frame of width x height.
        bool read(int32_t width, int32_t height,
                  const std::function<void(const Planes&)>& use) const;

      private:
        GstSample* sample_ = nullptr;
    };

    class FrameListener {
      public:
        virtual ~FrameListener() = default;
        // On GStreamer's streaming thread, each frame as it falls due.
        virtual void frameArrived(Picture picture) = 0;
    };

    struct Frame {
        std::vector<uint8_t> bgr;
        int32_t stride = 0;
        uint64_t ms = 0; // the frame's time in the movie
    };

    // How long open() waits for the file to start (the first frame decoded).
    static constexpr uint32_t kStartTimeoutMs = 10000;

    // listener: RealTime only (null: frames are dropped).
    GstMovie(Pace pace, FrameListener* listener = nullptr) : pace_(pace) {
        listener_.store(listener, std::memory_order_release);
    }
    ~GstMovie() { close(); }
    GstMovie(const GstMovie&) = delete;
    GstMovie& operator=(const GstMovie&) = delete;

    // Builds the pipeline for the file and waits until it is ready to play (paused on
    // its first frame). False with why in `cause`: no such file, GStreamer's error, or
    // the decoders it lacks.
    bool open(const std::string& path, int32_t width, int32_t height, std::string& cause);
    bool isOpen() const { return pipeline_ != nullptr; }
    // Hundredths of a decibel (0 full, -10000 and below: muted).
    void setVolume(int32_t hundredthsDb);
    void play();
    // The movie's length in milliseconds; -1 when the file does not say.
    int64_t durationMs() const { return durationMs_; }

    enum class Status : uint8_t { Playing, Ended, Failed };
    // Reads what the bus holds, without blocking: the end of the stream, an error (why
    // then says it).
    Status pollBus(std::string* why = nullptr);

    // Pulled: takes the next frame when its time is at most ms (decoding it, which may
    // take a moment of real time); false when the next one lies later or none is left.
    bool nextFrameUpTo(uint64_t ms, Frame& frame);
    // Pulled: every frame has been taken.
    bool framesEnded() const { return framesEnded_; }

    void close();

  private:
    static int onNewSample(GstElement* sink, void* self);
    bool takeAhead();

    Pace pace_;
    // Read on GStreamer's streaming thread, which may be a pooled thread that started long
    // before this movie and takes its work through GLib's own locks: the release and acquire
    // order the listener's making before its first frame where a checker can see it.
    std::atomic<FrameListener*> listener_{nullptr};
    GstElement* pipeline_ = nullptr;
    GstElement* appSink_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    int64_t durationMs_ = -1;
    GstSample* ahead_ = nullptr; // Pulled: the next frame, taken but not yet due
    bool framesEnded_ = false;
};

} // namespace velmira::platform
