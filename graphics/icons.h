// The window icons, drawn here pixel by pixel: the game's emblem at every size a desktop
// asks for, and, for the boss key's disguise, a plain note page. The build also writes
// the emblem as the PNG icons of the desktop's icon theme (tools/icons).
#pragma once

#include <cstdint>
#include <span>

#include "platform/window.h"

namespace velmira {

// The size of the note page and of the emblem the tray shows.
inline constexpr int32_t kIconSize = 32;
// The emblem's sizes, smallest first: a title bar's, a panel's, a task switcher's.
inline constexpr int32_t kGameIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A gold lozenge with a dark blue ring on a transparent ground ("game"), at each of
// kGameIconSizes; the geometry of dist/velmira.svg, its edges smoothed.
std::span<const platform::IconImage> gameIcons();
// The emblem at kIconSize.
const platform::IconImage& gameIcon();
// A white page with blue ruled lines and a folded corner ("notepad"), kIconSize square.
const platform::IconImage& notepadIcon();

} // namespace velmira
