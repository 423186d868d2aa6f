// Speech through speech-dispatcher (libspeechd), the desktop's speech service: the
// connection is opened at the first text, in Japanese, and kept. A service that cannot be
// reached makes speak() false; it is asked again at a text at least ten seconds later, so
// that a machine without one does not try (and start the service) at every page.
#pragma once

#include <chrono>
#include <optional>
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
    // When the last attempt to connect failed (none: none failed since the last success).
    std::optional<std::chrono::steady_clock::time_point> failedAt_;
    void* connection_ = nullptr; // SPDConnection (libspeechd's type cannot be declared ahead)
};

} // namespace velmira::platform
