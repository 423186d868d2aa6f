// The command table: the twenty commands in their fixed order with their arguments, each
// with a handler that reads the engine-wide argument list. A command line is dispatched by
// exact, case-sensitive name (`wait`, never `Wait`); a name not in the table, or one
// whose handler is not bound yet, fails (the step loop traces the line and goes on).
//
// Binding a handler is one line where the subsystem that carries the command out is
// built, e.g.
//     commands.bind("wait", [&](const TokenList& args) { return display.timedWait(...); });
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "resource/text_lines.h"

namespace velmira {

// What a command's argument is. The handlers read their arguments themselves; the table
// tells lint (and the reader) what each position holds.
enum class ArgumentKind : uint8_t {
    Milliseconds,   // a duration
    Count,          // a number of times
    Text,           // one word shown to the player (a date, a chapter name)
    Word,           // a keyword of the command (`noloop`, `ghost`, `fade`, a shake kind)
    Layer,          // a layer number
    LayerItems,     // this and every following argument: positions, pictures, colours
    Picture,        // a picture, layer definition or colour shown whole
    Rule,           // a rule picture of img
    Colour,         // a named colour
    Music,          // a music name of bgm, or `fade`
    Ambience,       // an ambient sound of env
    Effect,         // a sound effect of se
    Voice,          // a voice of voice (in the voice folder), or `\FOLDER`
    Movie,          // a movie file's path
    ResultVariable, // the variable a command sets
    EnableVariable, // the variable whose 0 keeps a command from running
    Mode,           // adv, novel, novel2, system or demo
    Screen,         // load, save or config
};

// A command: its name and its arguments in order (each optional unless the handler says so).
struct CommandSpec {
    std::string_view name;
    std::array<ArgumentKind, 3> arguments{};
    uint8_t argumentCount = 0;

    std::span<const ArgumentKind> argumentKinds() const {
        return {arguments.data(), argumentCount};
    }
};

namespace command_spec {
constexpr CommandSpec make(std::string_view name) {
    return {name, {}, 0};
}
constexpr CommandSpec make(std::string_view name, ArgumentKind a) {
    return {name, {a}, 1};
}
constexpr CommandSpec make(std::string_view name, ArgumentKind a, ArgumentKind b) {
    return {name, {a, b}, 2};
}
constexpr CommandSpec make(std::string_view name, ArgumentKind a, ArgumentKind b, ArgumentKind c) {
    return {name, {a, b, c}, 3};
}
} // namespace command_spec

// The twenty commands in their fixed order, with their arguments.
inline constexpr std::array<CommandSpec, 20> kCommands = {
    command_spec::make("wait", ArgumentKind::Milliseconds),
    command_spec::make("reset"),
    command_spec::make("date", ArgumentKind::Text),
    command_spec::make("chapter", ArgumentKind::Text),
    command_spec::make("img", ArgumentKind::Layer, ArgumentKind::LayerItems),
    command_spec::make("fade", ArgumentKind::Milliseconds),
    command_spec::make("fadein", ArgumentKind::Milliseconds),
    command_spec::make("fadeout", ArgumentKind::Picture, ArgumentKind::Milliseconds),
    command_spec::make("bgm", ArgumentKind::Music, ArgumentKind::Word),
    command_spec::make("env", ArgumentKind::Ambience),
    command_spec::make("se", ArgumentKind::Effect),
    command_spec::make("voice", ArgumentKind::Voice, ArgumentKind::Word),
    command_spec::make("flash", ArgumentKind::Colour, ArgumentKind::Count),
    command_spec::make("shake", ArgumentKind::Word),
    command_spec::make("wipe", ArgumentKind::Rule, ArgumentKind::Milliseconds, ArgumentKind::Word),
    command_spec::make("system", ArgumentKind::Screen),
    command_spec::make("movie", ArgumentKind::Movie),
    command_spec::make("custom", ArgumentKind::ResultVariable, ArgumentKind::EnableVariable),
    command_spec::make("mode", ArgumentKind::Mode),
    command_spec::make("test"),
};

class CommandTable {
  public:
    using Handler = std::function<bool(const TokenList& arguments)>;

    // Installs (or replaces) the handler of a table name; false for a name not in it.
    bool bind(std::string_view name, Handler handler);
    bool isBound(std::string_view name) const;

    // Splits argumentText into the argument list (replacing the previous arguments) and
    // runs the first entry whose name equals keyword byte for byte.
    bool dispatch(std::string_view keyword, std::string_view argumentText);

    const TokenList& arguments() const { return arguments_; }

    // A handler that returns false because the player asked for nothing to happen (a
    // voice switched off) says so first: its command then fails as the script expects,
    // but it is no error of the script's. Taken (and cleared) by whoever dispatched.
    void declineQuietly() { declined_ = true; }
    bool takeDeclined() { return std::exchange(declined_, false); }

    // The table position of name, or -1.
    static int find(std::string_view name);

  private:
    std::array<Handler, kCommands.size()> handlers_;
    TokenList arguments_;
    bool declined_ = false;
};

// Numbers in arguments: leading blanks, an optional sign, decimal digits up to the first
// other character; an empty or non-numeric argument is 0.
int32_t argumentNumber(std::string_view argument);
// True when the first character is "0" to "9".
bool startsWithDigit(std::string_view argument);

// One item of an `img` line after the layer number.
struct ImgItem {
    enum class Kind : uint8_t {
        Number,   // a coordinate: the first is x, the second y
        Position, // pos1..pos5, left, center, right: x and y given
        Picture,  // a picture, colour or definition name, frame after "#" (0 when none)
    };
    Kind kind = Kind::Picture;
    int32_t number = 0;      // Number
    int32_t x = 0, y = 0;    // Position; y is always the screen height
    bool hasPosition = true; // false for "pos" numbers outside 1..5: nothing to apply
    std::string_view name;   // Picture, without the frame part
    int32_t frame = 0;       // Picture
};

// Classifies one item with the screen size the positions are computed from.
ImgItem classifyImgItem(std::string_view item, int32_t screenWidth, int32_t screenHeight);

} // namespace velmira
