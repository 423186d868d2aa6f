#include "platform/sdl/speech_dispatcher.h"

#include <libspeechd.h>

#include <cstdlib>

namespace velmira::platform {
namespace {

SPDConnection* spd(void* connection) {
    return static_cast<SPDConnection*>(connection);
}

} // namespace

SpeechDispatcher::~SpeechDispatcher() {
    disconnect();
}

bool SpeechDispatcher::connect() {
    if (connection_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (failedAt_ && now - *failedAt_ < std::chrono::seconds(10)) return false;
    char* error = nullptr;
    // The service is started on demand where it is installed (autospawn), as the desktop's
    // own screen reader would start it.
    connection_ =
        spd_open2(clientName_.c_str(), "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    std::free(error);
    if (!connection_) {
        failedAt_ = now;
        return false;
    }
    failedAt_.reset();
    spd_set_language(spd(connection_), "ja");
    spd_set_data_mode(spd(connection_), SPD_DATA_TEXT);
    return true;
}

void SpeechDispatcher::disconnect() {
    if (connection_) spd_close(spd(connection_));
    connection_ = nullptr;
}

bool SpeechDispatcher::speak(std::string_view textUtf8) {
    if (!connect()) return false;
    const std::string text(textUtf8);
    spd_cancel(spd(connection_));
    if (spd_say(spd(connection_), SPD_TEXT, text.c_str()) >= 0) return true;
    // The service went away since the connection was made: once more on a fresh one.
    disconnect();
    if (!connect()) return false;
    return spd_say(spd(connection_), SPD_TEXT, text.c_str()) >= 0;
}

void SpeechDispatcher::stop() {
    if (connection_ && spd_cancel(spd(connection_)) < 0) disconnect();
}

} // namespace velmira::platform
