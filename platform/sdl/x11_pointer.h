// The X server's pointer mapping, asked apart from the rest of the backend so that Xlib's
// macros stay in one file.
#pragma once

namespace velmira::platform {

// True when the X server maps the first physical button to the third logical one and back
// (a left-handed set-up made with xmodmap or the desktop's mouse settings); false where
// there is no X display to ask.
bool x11MouseButtonsSwapped();

} // namespace velmira::platform
