// Small movies made by the tests themselves with GStreamer's test sources: a fixed
// pattern (videotestsrc) at a size and length, encoded to Ogg Theora, with a tone in Ogg
// Vorbis when asked.
#pragma once

#include <cstdint>
#include <string>

#include <gst/gst.h>

namespace velmira::test {

struct TestMovie {
    std::string pattern = "red"; // a videotestsrc pattern name
    int32_t width = 160, height = 120;
    int32_t frames = 20;
    int32_t fps = 10;
    bool sound = false;
};

// Writes the movie to path; false (why in error) when GStreamer could not make it.
inline bool writeTestMovie(const std::string& path, const TestMovie& movie, std::string& error) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        error = "GStreamer did not start";
        return false;
    }
    std::string description =
        "videotestsrc num-buffers=" + std::to_string(movie.frames) + " pattern=" + movie.pattern +
        " ! video/x-raw,width=" + std::to_string(movie.width) +
        ",height=" + std::to_string(movie.height) + ",framerate=" + std::to_string(movie.fps) +
        "/1 ! theoraenc ! queue ! oggmux name=mux ! filesink location=\"" + path + "\"";
    if (movie.sound) {
        // As long as the pictures, in buffers of 1024 samples.
        const int64_t samples = int64_t{44100} * movie.frames / movie.fps;
        description += " audiotestsrc samplesperbuffer=1024 num-buffers=" +
                       std::to_string((samples + 1023) / 1024) +
                       " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc ! queue "
                       "! mux.";
    }
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    if (!pipeline) {
        error = parseError ? parseError->message : "no pipeline";
        if (parseError) g_error_free(parseError);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!ok) error = message ? "the encoder failed" : "the encoder did not finish";
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace velmira::test
