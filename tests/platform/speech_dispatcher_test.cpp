// speech-dispatcher where the service cannot be reached: nothing is said, speak() says so
// at every text (asking again only ten seconds after a failed attempt), and nothing waits
// on a service that is not there.
#ifdef VELMIRA_HAVE_SPEECHD
#include "platform/sdl/speech_dispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "resource/temp_dir.h"

namespace velmira::platform {
namespace {

TEST(SpeechDispatcher, AServiceThatCannotBeReachedSaysNothingAtEveryText) {
    test::TempDir dir;
    // A socket nobody listens on: libspeechd does not start a service for an address
    // given this way, so the test means the same with and without one installed.
    const std::string address = "unix_socket:" + dir.path() + "speechd.sock";
    ::setenv("SPEECHD_ADDRESS", address.c_str(), 1);
    SpeechDispatcher speech("velmira-test");
    EXPECT_FALSE(speech.speak("\xe3\x81\x82"));
    speech.stop();
    EXPECT_FALSE(speech.speak("\xe3\x81\x84"));
    ::unsetenv("SPEECHD_ADDRESS");
}

} // namespace
} // namespace velmira::platform
#endif
