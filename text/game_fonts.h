// A game's own fonts: the [Define.Font] section of its configuration names, for each of
// the engine's three faces, a member of its "font" folder. The engine and the lint tool
// lay text out with the same faces through this one routine.
#pragma once

#include "platform/fonts.h"

namespace velmira {

class ArchiveIndex;
class ConfigStore;

// Hands each face's font bytes to `fonts` (a face without a readable file keeps the
// machine's font).
void loadGameFonts(const ConfigStore& config, const ArchiveIndex& archives,
                   platform::FontEngine& fonts);

} // namespace velmira
