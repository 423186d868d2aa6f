// Speech through speech-dispatcher (libspeechd), the desktop's speech service: the
// connection is opened at the first text, in Japanese, and kept; a service that cannot be
// reached makes speak() false, and it is asked again at the next text.
#pragma once

#include <string>

#include "platform/speech.h"

namespace velmira::platform {

class SpeechDispatcher final : public Speech {
  public:
    // clientName: how the service lists this program.
    explicit SpeechDispatcher(std::string clientName) : clientName_(std::move(clientName)) {}
    ~SpeechDispatcher() override;
    SpeechDispatcher(const SpeechDispatcher&) = delete;
    SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

    bool speak(std::string_view textUtf8) override;
    void stop() override;

  private:
    bool connect();
    void disconnect();

    std::string clientName_;
    void* connection_ = nullptr; // SPDConnection (libspeechd's type cannot be declared ahead)
};

} // namespace velmira::platform
