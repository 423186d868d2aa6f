// What a headless run would say goes to its report, one line per text.
#include "platform/headless/headless_speech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/run_log.h"
#include "platform/headless/virtual_clock.h"

namespace velmira::platform {
namespace {

// A stop before anything has been spoken writes no line. Of the two stops after one speak, only
// the first is reported. Each line starts with the virtual clock's time in ms.
TEST(HeadlessSpeech, EachTextIsAReportLineAndAStopFollowsOnlyWhatWasSaid) {
    VirtualClock clock;
    std::vector<std::string> lines;
    RunLog log(clock, [&](std::string_view line) { lines.emplace_back(line); });
    HeadlessSpeech speech(log);
    speech.stop();
    clock.advance(1200);
    // The text is reported inside quotes: quote and backslash are escaped, the CR LF pair becomes
    // a single \n escape, and all other bytes pass through unchanged.
    EXPECT_TRUE(speech.speak("\xe8\x80\x81\xe4\xba\xba: \"x\"\r\nback\\slash"));
    speech.stop();
    speech.stop();
    const std::vector<std::string> expected = {
        "1200 ms: speak \"\xe8\x80\x81\xe4\xba\xba: \\\"x\\\"\\nback\\\\slash\"",
        "1200 ms: speech stopped",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace velmira::platform
