// The command line of the velmira program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "app/author_mode.h"
#include "platform/calendar.h"
#include "platform/command_line.h"

namespace velmira {

// How the window enlarges the frame: `Auto` keeps square pixels (nearest neighbour)
// where the frame is shown a whole number of times its size and smooths (linear
// filtering) where it is not; `Sharp` and `Smooth` choose one filter for every size.
enum class ScaleFilter : uint8_t { Auto, Sharp, Smooth };

inline constexpr int32_t kMaxScale = 8;
// --scale auto: the largest whole number whose window fits the desktop.
inline constexpr int32_t kScaleAuto = 0;

struct Options {
    bool help = false;    // --help: print the options and exit
    bool version = false; // --version: print the engine's name and version and exit
    bool headless = false;
    std::string timelinePath;
    std::string audioOutPath;
    bool trace = false;
    std::string saveDir;     // empty: GAME_DIR/save/ where it can be written, else the XDG folder
    uint32_t maxMs = 600000; // headless: a run still going then is closed
    std::string gameDir;     // empty: the executable's folder
    // The window shows every frame pixel as scale x scale pixels, 1 to kMaxScale, or
    // kScaleAuto (the headless backend keeps frames frame-sized).
    int32_t scale = kScaleAuto;
    ScaleFilter filter = ScaleFilter::Auto;
    // Headless: the calendar's date and time at virtual time 0 (--date YYYY-MM-DDTHH:MM);
    // none: the headless backend's fixed start date.
    std::optional<platform::LocalTime> date;
    // headless: the choices to take, one as each menu opens (--choose 2,1,3); the run
    // ends at a menu when they are used up.
    std::optional<std::vector<int32_t>> choose;
    // headless, for exploring routes (app/route_state.h): where the --choose list runs out
    // at a choice point, the state there is written to this file; empty: not written.
    std::string routeStateOut;
    // headless: the run starts from this route state file instead of "start.txt".
    std::string routeState;
    // --dev, --warp, --set: an author's run.
    AuthorMode author;
};

inline constexpr char kUsage[] =
    "usage: velmira [--help] [--version] [--scale N|auto] [--filter sharp|smooth]\n"
    "               [--save-dir DIR] [--trace] [--headless [--timeline FILE] [--max-ms N]\n"
    "               [--audio-out FILE.wav] [--date YYYY-MM-DDTHH:MM] [--choose N,N,...]\n"
    "               [--route-state FILE] [--route-state-out FILE]]\n"
    "               [--dev [--warp FILE[:LABEL]] [--set NAME=VALUE]...] [--] [GAME_DIR]\n";

// Every option of the velmira program (besides --help and --version), with its
// explanation: what the command line accepts, --help prints and velmira(6) lists.
extern const std::span<const platform::CommandOption> kOptionTable;

// The text --help prints: the usage, then every option with a line of explanation, then
// where the keys are described (keysReference: the README's path, or how to find it).
std::string helpText(const std::string& keysReference);

// A date and time written YYYY-MM-DDTHH:MM (years 1601-9999, a day its month has);
// nothing otherwise.
std::optional<platform::LocalTime> parseDateOption(std::string_view text);

// False with a message for a bad command line (the program then exits with 2).
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

} // namespace velmira
