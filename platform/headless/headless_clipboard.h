// The headless clipboard: the text put on it goes to the run log, line by line, and stays
// for tests.
#pragma once

#include <string>

#include "platform/clipboard.h"

namespace velmira::platform {

class RunLog;

class HeadlessClipboard final : public Clipboard {
  public:
    explicit HeadlessClipboard(RunLog& log) : log_(log) {}

    bool setText(std::string_view utf8) override;
    const std::string& text() const { return text_; }

  private:
    RunLog& log_;
    std::string text_;
};

} // namespace velmira::platform
