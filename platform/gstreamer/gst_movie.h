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
//     reaches their times, so a run never depends on how fast the machine decodes. When
//     nobody will look at the pictures (a run with no shot to come), the frames are still
//     decoded and pulled, so that the movie's end and its errors are the same, but they
//     are neither converted, scaled nor copied.
// The bus is read without blocking (no GLib main loop runs). Main thread only, but for
// the listener.
//
// The decoding lives in the module velmira-gstreamer.so (platform/modules.h), the only
// part of the program that links GStreamer: this header names none of its types, and the
// module is opened by the first movie (or the first question whether movies play).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmira::platform {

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
        // What the module holds of a frame.
        class Held {
          public:
            virtual ~Held() = default;
            virtual bool read(int32_t width, int32_t height,
                              const std::function<void(const Planes&)>& use) const = 0;
        };
        Picture() = default;
        explicit Picture(std::unique_ptr<Held> held) : held_(std::move(held)) {}
        void reset() { held_.reset(); }
        bool empty() const { return held_ == nullptr; }
        // Calls use with the planes while the buffer is mapped. False, without calling
        // it, when the picture is empty or not an I420 frame of width x height.
        bool read(int32_t width, int32_t height,
                  const std::function<void(const Planes&)>& use) const {
            return held_ && held_->read(width, height, use);
        }

      private:
        std::unique_ptr<Held> held_;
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

    virtual ~GstMovie() = default;

    // Pulled: whether the next open() makes pictures of the frames (the default). Without
    // them nextFrameUpTo still takes every frame in turn, giving its time and no picture.
    virtual void setPicturesWanted(bool wanted) = 0;

    // Builds the pipeline for the file and waits until it is ready to play (paused on
    // its first frame). False with why in `cause`: no such file, GStreamer's error, or
    // the decoders it lacks.
    virtual bool open(const std::string& path, int32_t width, int32_t height,
                      std::string& cause) = 0;
    virtual bool isOpen() const = 0;
    // Hundredths of a decibel (0 full, -10000 and below: muted).
    virtual void setVolume(int32_t hundredthsDb) = 0;
    virtual void play() = 0;
    // The movie's length in milliseconds; -1 when the file does not say.
    virtual int64_t durationMs() const = 0;

    enum class Status : uint8_t { Playing, Ended, Failed };
    // Reads what the bus holds, without blocking: the end of the stream, an error (why
    // then says it).
    virtual Status pollBus(std::string* why = nullptr) = 0;

    // Pulled: takes the next frame when its time is at most ms (decoding it, which may
    // take a moment of real time); false when the next one lies later or none is left.
    // Without pictures wanted, frame.bgr is left empty.
    virtual bool nextFrameUpTo(uint64_t ms, Frame& frame) = 0;
    // Pulled: every frame has been taken.
    virtual bool framesEnded() const = 0;

    virtual void close() = 0;
};

// What the module velmira-gstreamer.so hands out through its entry function
// (kGstMovieModuleEntry), of the layout kGstMovieModuleVersion names.
struct GstMovieModule {
    // Starts GStreamer once for the process; true when it started and has the elements
    // every movie needs (playbin, the app sink, colour conversion and scaling).
    // Otherwise why says what is missing.
    bool (*available)(std::string* why);
    // A movie, closed; listener: RealTime only (null: frames are dropped).
    std::unique_ptr<GstMovie> (*make)(GstMovie::Pace pace, GstMovie::FrameListener* listener);
};
inline constexpr char kGstMovieModuleEntry[] = "velmira_gstreamer_module";
inline constexpr int kGstMovieModuleVersion = 2;
using GstMovieModuleEntry = const GstMovieModule* (*)(int version);

// The module opened (the first time) and GStreamer started in it: true when movies can
// play. Otherwise why says what is missing: the module or a library it needs (once, the
// same words on every call), GStreamer's start or its elements.
bool gstMoviesAvailable(std::string* why = nullptr);
// A movie of the module; null, with why, where gstMoviesAvailable says no.
std::unique_ptr<GstMovie> makeGstMovie(GstMovie::Pace pace,
                                       GstMovie::FrameListener* listener = nullptr,
                                       std::string* why = nullptr);

} // namespace velmira::platform
