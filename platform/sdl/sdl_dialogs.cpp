/*
 * Asks the yes-or-no question through the GTK module when GTK has started, and otherwise through
 * SDL's message box. After SDL's box, the keys, clicks and close requests that reached the game
 * window meanwhile are dropped.
 */
#include "platform/sdl/sdl_dialogs.h"

#include <SDL.h>

#include "platform/sdl/gtk_pieces.h"
#include "platform/sdl/modal_input.h"
#include "platform/sdl/sdl_window.h"

namespace velmira::platform {

bool SdlDialogs::askYesNo(std::string_view caption, std::string_view text) {
    // Both paths need terminated strings, so the views are copied once here.
    const std::string c(caption), t(text);
    if (gtk_.ready()) return gtk_.toolkit()->askYesNo(c, t);
    const bool yes = askWithSdl(c, t);
    dropInputSinceModal();
    return yes;
}

bool SdlDialogs::askWithSdl(const std::string& caption, const std::string& text) {
    enum : int { kNoId = 0, kYesId = 1 };
    // Return picks Yes and Esc picks No.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYesId, kYesAnswer},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNoId, kNoAnswer},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = owner_.handle();
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = kNoId;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
    // Any id other than kYesId reads as No, and so does a box that cannot be shown.
    return chosen == kYesId;
}

} // namespace velmira::platform
