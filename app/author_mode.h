// What an author's run (velmira --dev) changes: the game's loose files are read as the
// packing tool stores them (graphics/authored_files.h), the trace's error lines show in a band
// over the frame (app/frame_overlay.h), and the run may start at a label of any script
// with variables set first.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmira {

struct AuthorMode {
    bool on = false;
    // --warp FILE[:LABEL]: the script (below data/script/, as a name of the engine) and
    // label the run starts at (UTF-8, as given), with fresh variables; empty: no warp.
    std::string warpScript;
    std::string warpLabel;
    // --set NAME=VALUE, in the order given (names UTF-8): variables set before the first
    // line runs.
    std::vector<std::pair<std::string, int32_t>> sets;
};

} // namespace velmira
