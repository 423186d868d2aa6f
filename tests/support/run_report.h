// The headless report as a test sees it: the lines the run log hands to the sink this
// fixture installs (the log itself keeps none).
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace velmira::test {

struct RunReport {
    std::vector<std::string> lines;

    // The sink for HeadlessOptions::log; the report must outlive the platform's writes.
    platform::RunLog::Sink sink() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
    // Options whose log goes to this report.
    platform::HeadlessOptions options(platform::HeadlessOptions o = {}) {
        o.log = sink();
        return o;
    }
    bool says(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    std::string last() const { return lines.empty() ? std::string() : lines.back(); }
    // The lines that hold text, in order.
    std::vector<std::string> linesWith(std::string_view text) const {
        std::vector<std::string> out;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
        return out;
    }
};

} // namespace velmira::test
