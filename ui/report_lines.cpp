/*
 * Turns engine events into the UTF-8 lines of the headless report, and writes and reads back the
 * route block of a --choose run. Each event function converts the Shift-JIS texts it is handed
 * with sjisToUtf8 and joins them to fixed wording. formatRoute writes one line per route field
 * under the prefixes below, and parseRoute recognises the same prefixes to fill a Route again, so
 * a prefix changed in one direction must change in the other. isErrorLine judges trace lines by
 * their shape alone.
 */
#include "ui/report_lines.h"

#include <cstdlib>

#include "platform/encoding.h"
#include "script/choice_numbers.h"
#include "script/line_ranges.h"
#include "script/script_messages.h"

namespace velmira::report {

using platform::sjisToUtf8;

std::string page(const PageEvent& event) {
    using Kind = PageEvent::Kind;
    switch (event.kind) {
    case Kind::Shown: {
        // The newline is replaced after conversion. In UTF-8 the byte 0x0A never occurs inside a
        // multibyte character, so a multi-line message becomes one report line without breaking
        // any character.
        std::string text = sjisToUtf8(event.text);
        for (char& c : text)
            if (c == '\n') c = '/';
        std::string line = "message \"" + text + "\"";
        // A message without a speaker gets no parentheses at all.
        if (!event.name.empty()) line += " (" + sjisToUtf8(event.name) + ")";
        return line;
    }
    case Kind::Revealed:
        return "message revealed";
    case Kind::Advanced:
        return "message advanced";
    case Kind::AutoAdvanced:
        return "message advanced automatically";
    case Kind::Skipped:
        return "message skipped";
    case Kind::Left:
        return "message left";
    }
    // Only a kind value the switch does not name reaches this plain word.
    return "message";
}

std::string choiceText(const OfferedChoice& choice) {
    std::string text = std::to_string(choice.number) + " " + sjisToUtf8(choice.text);
    if (!choice.place.empty()) text += " at " + sjisToUtf8(choice.place);
    return text;
}

std::string choiceShown(std::span<const OfferedChoice> choices) {
    std::string line = "choice shown:";
    if (choices.empty()) return line + " none";
    // The first choice follows the colon after a single space, and later ones after ", ". Two
    // choices give "choice shown: 1 はい, 2 いいえ".
    const char* separator = " ";
    for (const OfferedChoice& c : choices) {
        line += separator + choiceText(c);
        if (!c.enabled) line += " (disabled)";
        separator = ", ";
    }
    return line;
}

std::string choiceClosed(int32_t number) {
    // Any number of 0 or below reads as the menu being left, not as a choice.
    return number > 0 ? "choice " + std::to_string(number) + " chosen" : "choice left";
}

std::string rootScriptEnded() {
    return "root script ended: start.txt starts again";
}

std::string saved(int32_t slot, bool ok) {
    return (ok ? "saved slot " : "could not save slot ") + std::to_string(slot);
}

std::string loaded(int32_t slot, bool ok) {
    return (ok ? "loaded slot " : "could not load slot ") + std::to_string(slot);
}

std::string historyOpened() {
    return "history opened";
}

std::string voiceReplayed(std::string_view voice, bool played) {
    return "voice replayed " + sjisToUtf8(voice) + (played ? "" : " (silent)");
}

std::string slotScreenOpened(bool saveMode) {
    return saveMode ? "screen save opened" : "screen load opened";
}

std::string slotProtected(int32_t slot, bool on) {
    return "slot " + std::to_string(slot) + (on ? " protected" : " unprotected");
}

std::string slotDeleted(int32_t slot) {
    return "slot " + std::to_string(slot) + " deleted";
}

std::string memoWritten(int32_t slot, std::string_view memo) {
    return "slot " + std::to_string(slot) + " memo \"" + sjisToUtf8(memo) + "\"";
}

std::string screenClosed() {
    return "screen closed";
}

std::string challenge(ChallengeEvent event) {
    switch (event) {
    case ChallengeEvent::Disabled:
        return "challenge not run: its enable variable is 0";
    case ChallengeEvent::AlreadyDone:
        return "challenge not run: its result variable is already set";
    case ChallengeEvent::Started:
        return "challenge started";
    case ChallengeEvent::Succeeded:
        return "challenge succeeded";
    case ChallengeEvent::TimedOut:
        return "challenge timed out";
    case ChallengeEvent::Left:
        return "challenge left";
    }
    return "challenge";
}

std::string runEnded(std::string_view ending, bool shutdownRan) {
    return "run ended: " + std::string(ending) + (shutdownRan ? ", shutdown ran" : "");
}

namespace {
// These are shared by formatRoute and parseRoute. The two-space ones are the indented lines under
// the route line.
constexpr std::string_view kRanOutPrefix = "choices used up at ";
constexpr std::string_view kRoutePrefix = "route [";
constexpr std::string_view kFailedPrefix = "  failed ";
constexpr std::string_view kOfferedPrefix = "  offered ";
constexpr std::string_view kChoicePrefix = "  choice ";
constexpr std::string_view kRanPrefix = "  ran ";
constexpr std::string_view kStatePrefix = "  state ";
} // namespace

bool isErrorLine(std::string_view trace) {
    // The prefix constant is Shift-JIS while traces are UTF-8, so it is converted once, on the
    // first call, and kept.
    static const std::string failed = platform::sjisToUtf8(kTraceLineFailedPrefix);
    if (trace.starts_with(failed)) return true;
    // NAME:LINE: with a name of no colon and a line number from 1.
    const size_t colon = trace.find(':');
    // A colon at index 0 means an empty name, which does not count as a place.
    if (colon == 0 || colon == std::string_view::npos) return false;
    size_t at = colon + 1;
    const size_t digits = at;
    while (at < trace.size() && trace[at] >= '0' && trace[at] <= '9')
        ++at;
    // For "start.txt:7: x", the colon is at 9 and the digits start at 10. `at` stops at 11 on ':',
    // index 10 holds '7' rather than '0', and ": " follows, so the result is true. A line number
    // of "07" is refused. trace[digits] is read only after `at > digits` has shown it exists.
    return at > digits && trace[digits] != '0' && trace.substr(at).starts_with(": ");
}

std::string ranOutEnding(std::string_view shown) {
    return std::string(kRanOutPrefix) + std::string(shown);
}

bool routeRanOut(std::string_view ending) {
    return ending.starts_with("choices used up");
}

std::string notOfferedEnding(int32_t wanted, std::string_view shown) {
    return "choice " + std::to_string(wanted) + " not offered at " + std::string(shown);
}

// The offered and state lines are written only when they hold something, so parsing such a block
// leaves those fields untouched.
std::string formatRoute(const Route& route) {
    std::string out = std::string(kRoutePrefix) + formatChoiceNumbers(route.taken) +
                      "]: " + route.ending + " at " + std::to_string(route.ms) + " ms\n";
    for (const std::string& line : route.failed)
        out += std::string(kFailedPrefix) + line + "\n";
    if (!route.offered.empty())
        out += std::string(kOfferedPrefix) + formatChoiceNumbers(route.offered) + "\n";
    for (const std::string& text : route.offeredTexts)
        out += std::string(kChoicePrefix) + text + "\n";
    for (const auto& [name, lines] : route.ran)
        out += std::string(kRanPrefix) + formatLineRanges(lines) + " " + name + "\n";
    if (!route.state.empty())
        out += std::string(kStatePrefix) + route.state + " at " + route.statePlace + "\n";
    return out;
}

bool parseRoute(std::string_view out, Route& route) {
    bool haveRoute = false;
    while (!out.empty()) {
        const size_t end = out.find('\n');
        // A last line with no trailing newline is still read, because `end` is npos and substr
        // takes the rest.
        const std::string line(out.substr(0, end));
        out = end == std::string_view::npos ? std::string_view() : out.substr(end + 1);
        if (line.starts_with(kRoutePrefix)) {
            const size_t colon = line.find("]: ");
            // rfind is used because the ending itself may contain " at " (as in "choices used up
            // at choice shown: ..."). Only the last " at " comes before the milliseconds.
            const size_t at = line.rfind(" at ");
            // A route line of the wrong shape fails the whole parse, even if other lines were
            // already read.
            if (colon == std::string::npos || at == std::string::npos || at < colon) return false;
            // Numbers that do not parse leave `taken` as it was.
            if (auto taken = parseChoiceNumbers(std::string_view(line).substr(
                    kRoutePrefix.size(), colon - kRoutePrefix.size())))
                route.taken = std::move(*taken);
            route.ending = line.substr(colon + 3, at - colon - 3);
            // strtoull stops at the space before "ms".
            route.ms = std::strtoull(line.c_str() + at + 4, nullptr, 10);
            haveRoute = true;
        } else if (line.starts_with(kFailedPrefix)) {
            route.failed.push_back(line.substr(kFailedPrefix.size()));
        } else if (line.starts_with(kRanPrefix)) {
            // The range list ends at the first space. The script name is everything after it,
            // spaces included.
            const size_t space = line.find(' ', kRanPrefix.size());
            if (space == std::string::npos) continue;
            std::set<uint32_t> lines;
            addLineRanges(
                std::string_view(line).substr(kRanPrefix.size(), space - kRanPrefix.size()), lines);
            route.ran.emplace_back(line.substr(space + 1), std::move(lines));
        } else if (line.starts_with(kStatePrefix)) {
            // The state key ends at the first " at ", and the rest of the line is the place.
            const size_t at = line.find(" at ", kStatePrefix.size());
            if (at == std::string::npos) continue;
            route.state = line.substr(kStatePrefix.size(), at - kStatePrefix.size());
            route.statePlace = line.substr(at + 4);
        } else if (line.starts_with(kChoicePrefix)) {
            route.offeredTexts.push_back(line.substr(kChoicePrefix.size()));
        } else if (line.starts_with(kOfferedPrefix)) {
            if (auto numbers =
                    parseChoiceNumbers(std::string_view(line).substr(kOfferedPrefix.size())))
                route.offered = std::move(*numbers);
        }
    }
    // A second route line overwrites the first one's fields, while failed, ran and offeredTexts
    // keep appending.
    return haveRoute;
}

} // namespace velmira::report
