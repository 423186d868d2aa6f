/*
 * Keeps the last text set and echoes it into the run log under a header line; setting never fails.
 */
#include "platform/headless/headless_clipboard.h"

#include "platform/headless/run_log.h"

namespace velmira::platform {

bool HeadlessClipboard::setText(std::string_view utf8) {
    text_ = utf8;
    log_.write("clipboard set:");
    // "clipboard| <line>" for each line, CR LF or LF apart.
    while (!utf8.empty()) {
        // "a\r\nb\n" logs "a" and "b": a final LF adds no empty line, but "a\n\nb" logs an empty
        // middle one.
        const size_t eol = utf8.find('\n');
        std::string_view line = utf8.substr(0, eol);
        utf8.remove_prefix(eol == std::string_view::npos ? utf8.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        log_.write("clipboard| " + std::string(line));
    }
    return true;
}

} // namespace velmira::platform
