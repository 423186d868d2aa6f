// The module velmira-gstreamer.so: movies on GStreamer's playbin (platform/gstreamer/gst_movie.h).
#include "platform/gstreamer/gst_movie.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

namespace velmira::platform {
namespace {

// The elements every movie needs, beside the demuxers and decoders of its formats.
constexpr const char* kNeededElements[] = {"playbin", "appsink", "videoconvert", "videoscale",
                                           "fakesink"};

struct Startup {
    bool ok = false;
    std::string why;
};

const Startup& startGst() {
    static Startup startup;
    static std::once_flag once;
    std::call_once(once, [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            startup.why = std::string("GStreamer did not start: ") +
                          (error && error->message ? error->message : "unknown error");
            if (error) g_error_free(error);
            return;
        }
        gst_pb_utils_init();
        std::string missing;
        for (const char* name : kNeededElements) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory) {
                missing += missing.empty() ? name : std::string(", ") + name;
                continue;
            }
            gst_object_unref(factory);
        }
        if (!missing.empty()) {
            startup.why = "GStreamer lacks " + missing;
            return;
        }
        startup.ok = true;
    });
    return startup;
}

std::string takeError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    g_free(debug);
    return text;
}

// Where a sample's first buffer lies in the movie, in milliseconds (0 when it does not
// say).
uint64_t sampleMs(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return 0;
    const GstSegment* segment = gst_sample_get_segment(sample);
    guint64 time = GST_BUFFER_PTS(buffer);
    if (segment && segment->format == GST_FORMAT_TIME) {
        const guint64 stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, time);
        if (stream != GST_CLOCK_TIME_NONE) time = stream;
    }
    return time / GST_MSECOND;
}

// Maps the sample's frame and calls use with it: false, without calling it, unless the
// sample is a frame of width x height in that format whose buffer holds every plane its
// caps describe.
template <typename Use>
bool withFrame(GstSample* sample, int32_t width, int32_t height, GstVideoFormat format, Use use) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return false;
    if (GST_VIDEO_INFO_WIDTH(&info) != width || GST_VIDEO_INFO_HEIGHT(&info) != height ||
        GST_VIDEO_INFO_FORMAT(&info) != format)
        return false;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return false;
    use(frame);
    gst_video_frame_unmap(&frame);
    return true;
}

// The movie of the module: playbin and its app sink.
class PlaybinMovie final : public GstMovie {
  public:
    PlaybinMovie(Pace pace, FrameListener* listener) : pace_(pace) {
        listener_.store(listener, std::memory_order_release);
    }
    ~PlaybinMovie() override { close(); }
    PlaybinMovie(const PlaybinMovie&) = delete;
    PlaybinMovie& operator=(const PlaybinMovie&) = delete;

    void setPicturesWanted(bool wanted) override { picturesWanted_ = wanted; }
    bool open(const std::string& path, int32_t width, int32_t height, std::string& cause) override;
    bool isOpen() const override { return pipeline_ != nullptr; }
    void setVolume(int32_t hundredthsDb) override;
    void play() override;
    int64_t durationMs() const override { return durationMs_; }
    Status pollBus(std::string* why = nullptr) override;
    bool nextFrameUpTo(uint64_t ms, Frame& frame) override;
    bool framesEnded() const override { return framesEnded_; }
    void close() override;

  private:
    static int onNewSample(GstElement* sink, void* self);
    bool takeAhead();

    Pace pace_;
    bool picturesWanted_ = true;
    bool pictures_ = true; // the open movie's frames are made into pictures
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

// A RealTime frame: the sample itself, released with the picture.
class HeldSample final : public GstMovie::Picture::Held {
  public:
    explicit HeldSample(GstSample* sample) : sample_(sample) {}
    ~HeldSample() override { gst_sample_unref(sample_); }
    HeldSample(const HeldSample&) = delete;
    HeldSample& operator=(const HeldSample&) = delete;
    bool read(int32_t width, int32_t height,
              const std::function<void(const GstMovie::Planes&)>& use) const override;

  private:
    GstSample* sample_;
};

bool moviesAvailable(std::string* why) {
    const Startup& startup = startGst();
    if (!startup.ok && why) *why = startup.why;
    return startup.ok;
}

std::unique_ptr<GstMovie> makeMovie(GstMovie::Pace pace, GstMovie::FrameListener* listener) {
    return std::make_unique<PlaybinMovie>(pace, listener);
}

} // namespace

bool PlaybinMovie::open(const std::string& path, int32_t width, int32_t height,
                        std::string& cause) {
    close();
    if (!moviesAvailable(&cause)) return false;
    if (width <= 0 || height <= 0) {
        cause = "no window to show it in";
        return false;
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        cause = "no such file";
        return false;
    }
    if (!std::ifstream(path, std::ios::binary)) {
        cause = "the file cannot be read";
        return false;
    }
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        cause = error && error->message ? error->message : "the path makes no URI";
        if (error) g_error_free(error);
        return false;
    }

    pipeline_ = gst_element_factory_make("playbin", nullptr);
    // Converting colours costs nothing when the decoder gives the format asked for. Frames
    // whose pictures nobody wants reach the sink as the decoder made them.
    const bool pictures = pace_ == Pace::RealTime || picturesWanted_;
    GstElement* video = gst_parse_bin_from_description(
        pictures ? "videoconvert ! videoscale add-borders=true ! capsfilter name=size ! "
                   "appsink name=frames"
                 : "appsink name=frames caps=video/x-raw",
        TRUE, &error);
    if (!pipeline_ || !video) {
        cause = error && error->message ? error->message : "the pipeline cannot be made";
        if (error) g_error_free(error);
        if (video) gst_object_unref(video);
        g_free(uri);
        close();
        return false;
    }
    width_ = width;
    height_ = height;
    pictures_ = pictures;
    if (pictures) {
        GstElement* size = gst_bin_get_by_name(GST_BIN(video), "size");
        const char* format = pace_ == Pace::RealTime ? "I420" : "BGR";
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width",
                                            G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        g_object_set(size, "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_object_unref(size);
    }

    appSink_ = gst_bin_get_by_name(GST_BIN(video), "frames");
    if (pace_ == Pace::RealTime) {
        // Frames are shown as they fall due; one late to be shown is dropped, never queued.
        g_object_set(appSink_, "sync", TRUE, "max-buffers", 1u, "drop", TRUE, "emit-signals", TRUE,
                     "enable-last-sample", FALSE, nullptr);
        g_signal_connect(appSink_, "new-sample", G_CALLBACK(&PlaybinMovie::onNewSample), this);
    } else {
        // Decoding waits for the owner to pull: two frames at most are ahead of it.
        g_object_set(appSink_, "sync", FALSE, "max-buffers", 2u, "drop", FALSE,
                     "enable-last-sample", FALSE, nullptr);
        GstElement* silence = gst_element_factory_make("fakesink", nullptr);
        g_object_set(silence, "sync", FALSE, nullptr);
        g_object_set(pipeline_, "audio-sink", silence, nullptr);
    }
    // The video sink converts and scales by itself: playbin adds no converters and no
    // colour balance of its own before it (its native-video flag, without
    // soft-colorbalance). Deinterlacing stays: an interlaced movie would show its lines.
    constexpr guint kVideo = 0x1, kAudio = 0x2, kText = 0x4, kSoftVolume = 0x10,
                    kNativeVideo = 0x40, kDeinterlace = 0x200;
    g_object_set(pipeline_, "uri", uri, "video-sink", video, "flags",
                 kVideo | kAudio | kText | kSoftVolume | kNativeVideo | kDeinterlace, nullptr);
    g_free(uri);

    // Paused on its first frame: the file is found, its streams known and decodable.
    std::string missing;
    std::string failure;
    bool ready = false;
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL)
        ready = true;
    GstBus* bus = gst_element_get_bus(pipeline_);
    const gint64 deadline = g_get_monotonic_time() + gint64{kStartTimeoutMs} * 1000;
    while (!ready && failure.empty()) {
        const gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) {
            failure =
                "the movie did not start within " + std::to_string(kStartTimeoutMs / 1000) + " s";
            break;
        }
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, static_cast<GstClockTime>(left) * GST_USECOND,
            static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE |
                                        GST_MESSAGE_EOS | GST_MESSAGE_ELEMENT));
        if (!message) continue;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            failure = takeError(message);
            break;
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_EOS:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_) ||
                GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                ready = true;
            break;
        case GST_MESSAGE_ELEMENT:
            if (gst_is_missing_plugin_message(message)) {
                gchar* what = gst_missing_plugin_message_get_description(message);
                if (what && missing.find(what) == std::string::npos)
                    missing += (missing.empty() ? "" : ", ") + std::string(what);
                g_free(what);
            }
            break;
        default:
            break;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (!ready) {
        // A missing decoder says more than the error it leads to.
        cause = missing.empty() ? failure : "missing plug-in: " + missing;
        close();
        return false;
    }
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration >= 0)
        durationMs_ = duration / static_cast<gint64>(GST_MSECOND);
    return true;
}

void PlaybinMovie::setVolume(int32_t hundredthsDb) {
    if (!pipeline_) return;
    // playbin's volume is a linear factor: 10^(dB / 20), dB being hundredths / 100.
    const int32_t level = std::clamp(hundredthsDb, -10000, 0);
    const double factor = level <= -10000 ? 0.0 : std::pow(10.0, level / 2000.0);
    g_object_set(pipeline_, "volume", factor, "mute", level <= -10000 ? TRUE : FALSE, nullptr);
}

void PlaybinMovie::play() {
    if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

PlaybinMovie::Status PlaybinMovie::pollBus(std::string* why) {
    if (!pipeline_) return Status::Ended;
    GstBus* bus = gst_element_get_bus(pipeline_);
    Status status = Status::Playing;
    while (status == Status::Playing) {
        GstMessage* message = gst_bus_pop_filtered(
            bus, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (!message) break;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            status = Status::Ended;
        } else {
            status = Status::Failed;
            const std::string text = takeError(message);
            if (why) *why = text;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return status;
}

bool PlaybinMovie::takeAhead() {
    if (ahead_) return true;
    if (!appSink_ || framesEnded_) return false;
    // Decoding the next frame takes real time; a stream that gives none for this long is
    // over as far as the movie is concerned.
    constexpr GstClockTime kFrameWait = 10 * GST_SECOND;
    ahead_ = gst_app_sink_try_pull_sample(GST_APP_SINK(appSink_), kFrameWait);
    if (!ahead_) framesEnded_ = true;
    return ahead_ != nullptr;
}

bool PlaybinMovie::nextFrameUpTo(uint64_t ms, Frame& frame) {
    if (pace_ != Pace::Pulled) return false;
    while (takeAhead()) {
        if (sampleMs(ahead_) > ms) return false;
        GstSample* sample = ahead_;
        ahead_ = nullptr;
        frame.ms = sampleMs(sample);
        if (!pictures_) {
            frame.bgr.clear();
            frame.stride = 0;
            gst_sample_unref(sample);
            return true;
        }
        const bool whole =
            withFrame(sample, width_, height_, GST_VIDEO_FORMAT_BGR, [&](GstVideoFrame& f) {
                const auto* bgr = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&f, 0));
                const int32_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(&f, 0);
                frame.bgr.assign(bgr,
                                 bgr + static_cast<size_t>(stride) * (height_ - 1) + width_ * 3);
                frame.stride = stride;
            });
        gst_sample_unref(sample);
        if (whole) return true;
    }
    return false;
}

int PlaybinMovie::onNewSample(GstElement* sink, void* self) {
    auto* movie = static_cast<PlaybinMovie*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) return GST_FLOW_EOS;
    Picture picture(std::make_unique<HeldSample>(sample));
    if (FrameListener* listener = movie->listener_.load(std::memory_order_acquire))
        listener->frameArrived(std::move(picture));
    return GST_FLOW_OK;
}

bool HeldSample::read(int32_t width, int32_t height,
                      const std::function<void(const GstMovie::Planes&)>& use) const {
    return withFrame(sample_, width, height, GST_VIDEO_FORMAT_I420, [&](GstVideoFrame& frame) {
        GstMovie::Planes planes;
        for (int i = 0; i < 3; ++i) {
            planes.data[i] = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i));
            planes.stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i);
        }
        use(planes);
    });
}

void PlaybinMovie::close() {
    if (pipeline_) gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (ahead_) gst_sample_unref(ahead_);
    ahead_ = nullptr;
    if (appSink_) gst_object_unref(appSink_);
    appSink_ = nullptr;
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    durationMs_ = -1;
    framesEnded_ = false;
}

} // namespace velmira::platform

// The module's entry: its table, for the layout of this program's version only.
extern "C" __attribute__((visibility("default"))) const velmira::platform::GstMovieModule*
velmira_gstreamer_module(int version) {
    static constexpr velmira::platform::GstMovieModule kModule{velmira::platform::moviesAvailable,
                                                               velmira::platform::makeMovie};
    return version == velmira::platform::kGstMovieModuleVersion ? &kModule : nullptr;
}
