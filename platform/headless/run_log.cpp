/*
 * Prefixes each report line with the clock's time and passes it to the sink, if there is one.
 */
#include "platform/headless/run_log.h"

#include <string>

#include "platform/clock.h"

namespace velmira::platform {

void RunLog::write(std::string_view text) {
    if (!sink_) return;
    std::string line = std::to_string(clock_.now()) + " ms: ";
    line += text;
    sink_(line);
}

} // namespace velmira::platform
