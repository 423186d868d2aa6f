#include "platform/headless/headless_speech.h"

#include <string>

#include "platform/headless/run_log.h"

namespace velmira::platform {

bool HeadlessSpeech::speak(std::string_view textUtf8) {
    // One report line per text: line breaks and quotes are written as \n and \".
    std::string line = "speak \"";
    for (const char c : textUtf8) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (c != '\r') {
            line += c;
        }
    }
    line += '"';
    log_.write(line);
    speaking_ = true;
    return true;
}

void HeadlessSpeech::stop() {
    if (!speaking_) return;
    speaking_ = false;
    log_.write("speech stopped");
}

} // namespace velmira::platform
