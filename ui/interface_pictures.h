// The pictures of the engine's own screens that every game brings along (the message box,
// the save and load screens, the history), named by the screens that load them, each with
// what it is for. The choice buttons and the click challenge's pictures are not here: a
// game needs them only once a script offers a choice or a challenge.
#pragma once

#include "text/message_window.h"
#include "ui/backlog_screen.h"
#include "ui/message_display.h"
#include "ui/save_screen.h"

namespace velmira {

struct InterfacePicture {
    const char* screen;
    const char* name; // below "img\"
    const char* purpose;
    // Without it the screen cannot be used (rather than only looking bare).
    bool needed;
};

inline constexpr InterfacePicture kInterfacePictures[] = {
    {"message box", MessageWindow::kBoxImage, "the box behind the text", true},
    {"message box", MessageWindow::kPromptImage, "the prompt of a waiting page", false},
    {"message box", MessageDisplay::kConfigButtonImage, "the settings button", false},
    {"save screen", SaveLoadScreen::kOkImage.save, "the OK button: nothing can be saved", true},
    {"save screen", SaveLoadScreen::kEmptyImage.save,
     "the empty slot: an empty slot cannot be chosen", true},
    {"save screen", SaveLoadScreen::kBackImage.save, "the back button", false},
    {"save screen", SaveLoadScreen::kDeleteImage.save, "the delete button", false},
    {"save screen", SaveLoadScreen::kBaseImage.save, "the background", false},
    {"save screen", SaveLoadScreen::kCursorImage.save, "the slot cursor", false},
    {"save screen", SaveLoadScreen::kQuickImage, "the quick-save marker", false},
    {"load screen", SaveLoadScreen::kOkImage.load, "the OK button: nothing can be loaded", true},
    {"load screen", SaveLoadScreen::kBackImage.load, "the back button", false},
    {"load screen", SaveLoadScreen::kDeleteImage.load, "the delete button", false},
    {"load screen", SaveLoadScreen::kBaseImage.load, "the background", false},
    {"load screen", SaveLoadScreen::kEmptyImage.load, "the empty slot", false},
    {"load screen", SaveLoadScreen::kCursorImage.load, "the slot cursor", false},
    {"history", BacklogScreen::kItemImage, "the rows' buttons: no voice can be replayed", false},
    {"history", BacklogScreen::kBarImage, "the scroll bar", false},
    {"history", BacklogScreen::kHandleImage, "the scroll handle", false},
    {"history", BacklogScreen::kUpImage, "the button to older lines", false},
    {"history", BacklogScreen::kDownImage, "the button to newer lines", false},
};

} // namespace velmira
