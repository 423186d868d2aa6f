// What a headless run did that a player would have seen or heard of: the window's
// creation, titles and destruction, questions and their answers, shots, the pad, the
// close at --max-ms. Each line starts with the virtual time and goes to the sink as it is
// written; the log keeps none of them, so a run of any length costs the same memory. The
// program's sink prints them with --trace; tests install one that keeps what they look at.
#pragma once

#include <functional>
#include <string_view>

namespace velmira::platform {

class Clock;

class RunLog {
  public:
    using Sink = std::function<void(std::string_view line)>;

    // sink: where the lines go (empty: nowhere).
    RunLog(Clock& clock, Sink sink) : clock_(clock), sink_(std::move(sink)) {}

    // "<ms> ms: <text>" (UTF-8).
    void write(std::string_view text);

  private:
    Clock& clock_;
    Sink sink_;
};

} // namespace velmira::platform
