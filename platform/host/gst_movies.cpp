// The program's side of the movie module: opened on the first question, kept open.
#include <string>

#include "platform/gstreamer/gst_movie.h"
#include "platform/modules.h"

namespace velmira::platform {
namespace {

const GstMovieModule* movieModule(std::string* why) {
    std::string failure;
    // moduleEntry remembers its outcome, so later calls cost a map lookup and repeat the first
    // failure text.
    auto entry = reinterpret_cast<GstMovieModuleEntry>(
        moduleEntry("gstreamer", kGstMovieModuleEntry, failure));
    // The entry gets the expected version and gives null when it refuses it, so a found entry with
    // no module means a version mismatch.
    const GstMovieModule* module = entry ? entry(kGstMovieModuleVersion) : nullptr;
    if (entry && !module) failure = "velmira-gstreamer.so is of another version of the program";
    if (!module && why) *why = "movies: " + failure;
    return module;
}

} // namespace

bool gstMoviesAvailable(std::string* why) {
    const GstMovieModule* module = movieModule(why);
    return module && module->available(why);
}

std::unique_ptr<GstMovie> makeGstMovie(GstMovie::Pace pace, GstMovie::FrameListener* listener,
                                       std::string* why) {
    if (!gstMoviesAvailable(why)) return nullptr;
    // gstMoviesAvailable has just returned a module, and moduleEntry gives the stored entry, so
    // this second lookup finds it again.
    return movieModule(why)->make(pace, listener);
}

} // namespace velmira::platform
