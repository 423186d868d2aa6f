// The engine's debug trace: failing script lines, undefined variables, bad expressions
// and archive errors are formatted here as Shift-JIS text. Without a sink the text goes
// nowhere; the program's --trace option installs one that prints it as UTF-8.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// printf-style format checking where the compiler offers it: the format is argument f,
// its values start at argument v (counting `this` as 1 for members).
#if defined(__GNUC__) || defined(__clang__)
#define VELMIRA_PRINTF_FORMAT(f, v) __attribute__((format(printf, f, v)))
#else
#define VELMIRA_PRINTF_FORMAT(f, v)
#endif

namespace velmira {

class Trace {
  public:
    using Sink = std::function<void(std::string_view sjisText)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    const Sink& sink() const { return sink_; }
    bool enabled() const { return static_cast<bool>(sink_); }

    void write(std::string_view sjisText) const {
        if (sink_) sink_(sjisText);
    }
    // printf-style; the format and the %s arguments are Shift-JIS byte strings.
    void format(const char* fmt, ...) const VELMIRA_PRINTF_FORMAT(2, 3);

    // Why something failed (Shift-JIS, one line: `picture "img\bg.png" not in any
    // archive`). While a script line runs (between gatherReasons and takeReasons) the
    // reasons are kept for that line, which reports them once beside its own number; the
    // same reason twice in one line is kept once. Outside a line a reason is written at
    // once. A trace is a diagnostic channel, so it is written through const references.
    void reason(std::string text) const;
    // Starts gathering for a line; the mark goes to takeReasons. Lines nest (a CALL runs
    // the lines of its script inside its own): an inner line takes only its own reasons.
    size_t gatherReasons() const;
    std::vector<std::string> takeReasons(size_t mark) const;
    // The reasons the innermost gathering line has so far, taken out while it goes on
    // gathering: for a line that waits for the player before it ends.
    std::vector<std::string> takeReasonsSoFar() const;

  private:
    Sink sink_;
    mutable std::vector<std::string> reasons_;
    mutable std::vector<size_t> marks_; // where each line that is gathering starts
};

// printf into a std::string (any length).
std::string formatString(const char* fmt, ...) VELMIRA_PRINTF_FORMAT(1, 2);
std::string formatStringV(const char* fmt, va_list args);

} // namespace velmira
