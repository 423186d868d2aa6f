/*
 * Turns timeline text into a list of TimelineEvent entries, one per line that holds more than
 * blanks and a comment. Timeline::load reads a whole file and passes its folder on.
 * Timeline::parse splits the lines, strips comments and a carriage return, checks the times, and
 * handles the text entry itself. Every other entry goes to parseEvent, which either fills in the
 * entry's kind and fields or adds the Event sequence that input entries deliver. parseEvent
 * returns an error text, which parse prefixes with the line number; the first bad line ends
 * parsing.
 */
#include "platform/headless/timeline.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmira::platform {
namespace {

// Popup menu items are action codes, 1 to 28.
constexpr int32_t kMaxMenuAnswer = 28;

// Splits on runs of spaces and tabs only, and the views point into line. Example: " 10\tclick  5
// 7" gives 10, click, 5 and 7.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes an optional leading '+' and needs the whole text to be a number that fits T. "" and "+"
// fail, "12x" fails because end stops short, and an out-of-range value fails through ec.
template <typename T> bool number(std::string_view text, T& value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "ctrl+shift+F5" -> key and modifiers.
bool keyWithModifiers(std::string_view text, Key& key, uint8_t& modifiers) {
    // Prefixes come off in any order and may repeat, each OR-ing in its bit, so "shift+ctrl+a" and
    // "ctrl+shift+a" give the same modifiers; the rest must not map to Key::None.
    modifiers = 0;
    for (;;) {
        if (text.starts_with("ctrl+"))
            modifiers |= kModCtrl, text.remove_prefix(5);
        else if (text.starts_with("shift+"))
            modifiers |= kModShift, text.remove_prefix(6);
        else if (text.starts_with("alt+"))
            modifiers |= kModAlt, text.remove_prefix(4);
        else
            break;
    }
    key = keyFromName(text);
    return key != Key::None;
}

// Parses the event part of one line (after the time) into te; returns an error text.
std::string parseEvent(const std::vector<std::string_view>& w, const std::string& baseFolder,
                       TimelineEvent& te) {
    // parse has already checked that w holds at least two words; args counts the words after the
    // event name.
    const std::string_view name = w[1];
    const size_t args = w.size() - 2;
    // The count must match exactly, so "click 5" and "click 5 7 9" both fail. Example: needArgs(1)
    // for wheel gives "'wheel' takes 1 argument", with the plural only when n is not 1.
    auto needArgs = [&](size_t n) -> std::string {
        if (args != n)
            return "'" + std::string(name) + "' takes " + std::to_string(n) + " argument" +
                   (n == 1 ? "" : "s");
        return {};
    };
    // w[2] and w[3] are read only after needArgs(2) has confirmed that they exist.
    auto point = [&](int32_t& x, int32_t& y) -> std::string {
        if (std::string e = needArgs(2); !e.empty()) return e;
        if (!number(w[2], x) || !number(w[3], y)) return "bad coordinates";
        return {};
    };
    auto mouse = [&](EventType type, MouseButton button, int32_t x, int32_t y) {
        te.events.push_back(mouseEvent(type, x, y, button));
    };

    int32_t x = 0, y = 0;
    if (name == "move" || name == "down" || name == "up") {
        if (std::string e = point(x, y); !e.empty()) return e;
        const EventType type = name == "move"   ? EventType::MouseMove
                               : name == "down" ? EventType::MouseDown
                                                : EventType::MouseUp;
        // down and up first move the pointer to the point, so the press or release comes where the
        // pointer is; move alone yields one event.
        if (type != EventType::MouseMove) mouse(EventType::MouseMove, MouseButton::Left, x, y);
        mouse(type, MouseButton::Left, x, y);
    } else if (name == "click" || name == "rclick" || name == "mclick") {
        if (std::string e = point(x, y); !e.empty()) return e;
        const MouseButton b = name == "click"    ? MouseButton::Left
                              : name == "rclick" ? MouseButton::Right
                                                 : MouseButton::Middle;
        // A click is three events at one point with one button: move, press and release.
        mouse(EventType::MouseMove, b, x, y);
        mouse(EventType::MouseDown, b, x, y);
        mouse(EventType::MouseUp, b, x, y);
    } else if (name == "wheel") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        int32_t n = 0;
        // Zero is refused because it scrolls nothing, and the sign is kept.
        if (!number(w[2], n) || n == 0) return "bad wheel amount";
        te.events.push_back(wheelEvent(n, 0, 0));
    } else if (name == "key" || name == "keydown" || name == "keyup") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        Key key;
        uint8_t mods;
        if (!keyWithModifiers(w[2], key, mods)) return "unknown key '" + std::string(w[2]) + "'";
        // key gives a press and then a release; keydown gives only the press and keyup only the
        // release, all with the same modifiers.
        if (name != "keyup") te.events.push_back(keyEvent(EventType::KeyDown, key, mods));
        if (name != "keydown") te.events.push_back(keyEvent(EventType::KeyUp, key, mods));
    } else if (name == "pad") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::PadPlug;
        // 0 to 32 buttons are accepted.
        if (!number(w[2], te.number) || te.number < 0 || te.number > 32) return "bad button count";
    } else if (name == "padbutton") {
        if (std::string e = needArgs(2); !e.empty()) return e;
        int32_t n = 0;
        if (!number(w[2], n) || n < 1 || n > 32) return "bad pad button (1-32)";
        if (w[3] != "down" && w[3] != "up") return "padbutton needs down or up";
        te.kind = TimelineEvent::Kind::PadButton;
        // The file numbers buttons from 1 and the entry from 0, so "padbutton 1 down" gives number
        // 0 with pressed true.
        te.number = n - 1;
        te.pressed = w[3] == "down";
    } else if (name == "padaxis") {
        if (std::string e = point(x, y); !e.empty()) return e;
        // The range of a signed 16-bit axis; number has already refused anything outside int32_t.
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
            return "pad axis out of range (-32768 to 32767)";
        te.kind = TimelineEvent::Kind::PadAxis;
        te.x = x;
        te.y = y;
    } else if (name == "answer") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        if (w[2] != "yes" && w[2] != "no") return "answer needs yes or no";
        te.kind = TimelineEvent::Kind::Answer;
        te.yes = w[2] == "yes";
    } else if (name == "menu") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::MenuAnswer;
        if (!number(w[2], te.number) || te.number < 0 || te.number > kMaxMenuAnswer)
            return "bad menu answer (0-" + std::to_string(kMaxMenuAnswer) + ")";
    } else if (name == "choose") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::Choose;
        // Choices have no upper limit here; only 0 and negatives are refused.
        if (!number(w[2], te.number) || te.number < 1) return "bad choice number (1 or more)";
    } else if (name == "dialog") {
        te.kind = TimelineEvent::Kind::Dialog;
        // A bare "dialog" reads an empty step and reaches the last error. Each step checks its own
        // count, so set needs three words after "dialog" and ok or cancel exactly one.
        const std::string_view step = args > 0 ? w[2] : std::string_view();
        if (step == "set") {
            if (args != 3) return "'dialog set' takes a control's name and a value";
            if (!number(w[4], te.value)) return "bad dialog value '" + std::string(w[4]) + "'";
            te.step = TimelineEvent::DialogStep::Set;
            te.name = w[3];
        } else if (step == "press") {
            if (args != 2) return "'dialog press' takes a button's name";
            te.step = TimelineEvent::DialogStep::Press;
            te.name = w[3];
        } else if (step == "ok" || step == "cancel") {
            if (args != 1) return "'dialog " + std::string(step) + "' takes no argument";
            te.step =
                step == "ok" ? TimelineEvent::DialogStep::Ok : TimelineEvent::DialogStep::Cancel;
        } else {
            return "dialog needs set, press, ok or cancel";
        }
    } else if (name == "shot") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::Shot;
        // A path starting with '/' is kept as written; any other is appended to baseFolder.
        // Example: "shot a.png" with baseFolder "tests/" gives "tests/a.png".
        te.path = w[2].starts_with('/') ? std::string(w[2]) : baseFolder + std::string(w[2]);
    } else if (name == "waitfor") {
        if (std::string e = needArgs(1); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::WaitFor;
        te.path = w[2].starts_with('/') ? std::string(w[2]) : baseFolder + std::string(w[2]);
    } else if (name == "close") {
        if (std::string e = needArgs(0); !e.empty()) return e;
        // close adds an input event and leaves the kind at Input.
        te.events.push_back(Event{EventType::CloseRequest});
    } else if (name == "kill") {
        if (std::string e = needArgs(0); !e.empty()) return e;
        te.kind = TimelineEvent::Kind::Kill;
    } else if (name == "trayclick" || name == "restore") {
        if (std::string e = needArgs(0); !e.empty()) return e;
        te.kind =
            name == "trayclick" ? TimelineEvent::Kind::TrayClick : TimelineEvent::Kind::Restore;
    } else {
        return "unknown event '" + std::string(name) + "'";
    }
    // An empty text means the line parsed.
    return {};
}

} // namespace

bool Timeline::parse(std::string_view text, const std::string& baseFolder, Timeline& out,
                     std::string& error) {
    // On failure, out keeps the entries that came before the bad line.
    out.events.clear();
    std::string folder = baseFolder;
    // Ends a non-empty folder with one '/', so parseEvent can join paths by plain concatenation;
    // an empty folder stays empty and leaves relative paths as they are.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    uint32_t last = 0;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // With no newline left, eol is npos and the whole rest is taken, which ends the loop; a
        // final newline adds no extra line.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNo;
        // '#' cuts the line anywhere, even inside text: "100 text a#b" types "a".
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // Only the one '\r' that a CRLF line leaves before its newline comes off.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> w = words(line);
        // Blank and comment-only lines are skipped, but lineNo has already counted them.
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "timeline:" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        TimelineEvent te;
        te.line = lineNo;
        if (!number(w[0], te.ms)) return fail("bad time '" + std::string(w[0]) + "'");
        // Equal times are allowed, and entries with the same ms keep their file order.
        if (te.ms < last) return fail("time goes backwards");
        last = te.ms;
        // A time alone is an error, which also guarantees parseEvent a name in w[1].
        if (w.size() < 2) return fail("missing event");
        if (w[1] == "text") {
            // The rest of the line after one blank, spaces and all.
            std::string_view rest = line.substr(static_cast<size_t>(w[1].end() - line.begin()));
            if (!rest.empty()) rest.remove_prefix(1);
            // "5 text" and "5 text " both end empty here and fail.
            if (rest.empty()) return fail("'text' takes the text to type");
            te.kind = TimelineEvent::Kind::Text;
            te.path = std::string(rest);
        } else if (std::string why = parseEvent(w, folder, te); !why.empty()) {
            return fail(why);
        }
        out.events.push_back(std::move(te));
    }
    return true;
}

bool Timeline::load(const std::string& path, Timeline& out, std::string& error) {
    std::error_code ec;
    // A folder gets its own message rather than the read error below; the error code of
    // is_directory is not checked.
    if (std::filesystem::is_directory(path, ec)) {
        error = "timeline: " + path + " is a folder, not a timeline file";
        return false;
    }
    // Binary mode keeps each '\r', which parse then trims.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "timeline: cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const size_t slash = path.rfind('/');
    // The folder keeps its trailing slash: "runs/a.tl" gives "runs/", "/a.tl" gives "/", and a
    // bare name gives "./".
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    return parse(text.str(), folder, out, error);
}

} // namespace velmira::platform
