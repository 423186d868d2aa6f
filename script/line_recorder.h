// Which script lines run: the step loop tells it every line it reads, before running it.
// The headless program listens to report the lines each route reached; the default
// listens to nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmira {

class LineRecorder {
  public:
    virtual ~LineRecorder() = default;
    // line: 0-based index in the script `name`.
    virtual void lineRun(std::string_view name, uint32_t line) {}
};

} // namespace velmira
