// The system actions: while a message is shown or the player is asked to choose, every
// input action other than advancing the text is a request of the system - the popup menu,
// hiding the message window, the history, quick save and quick load, going back to the
// title, the screen modes, the boss key, quitting. This one dispatcher serves them and
// tells the waiting code whether the script position changed (a load, back to the title, a
// quit request), in which case the waiting code abandons what it was doing.
//
// While the game's variable "シーン回想" is not 0 the game replays a scene, and the save
// and load actions (quick save, quick load, the save and load screens) are refused (taken
// and ignored). A game that does not define it never replays a scene, and gets no trace
// line for it.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/notices.h"
#include "ui/save_screen.h"
#include "ui/screen_host.h"
#include "ui/window_actions.h"

namespace velmira {

class SaveSlots;
class ScriptState;

// The screens the dispatcher opens (and the `system` command of the scripts).
class SystemScreens {
  public:
    virtual ~SystemScreens() = default;
    // The history (action 14).
    virtual void showHistory() = 0;
    // The save/load screen (actions 20 and 21): true when a game was loaded or the program
    // quits.
    virtual bool showSlots(SlotScreenMode mode) = 0;
    // The settings dialog (action 22): false when the engine has none to show.
    virtual bool showSettings() = 0;
    // Back one page (the engine's own action, while rollback is on): true when the script
    // position changed, as after a load.
    virtual bool stepBack() { return false; }
};

class SystemActions final : public SystemActionServer {
  public:
    // host: the pump, input, scene and buttons the actions wait and draw with; window:
    // the boss key, back to the title, quitting and the screen modes; screens: the
    // history, the save/load screen and the settings that actions 14, 20, 21 and 22 open; notices:
    // where the word after a quick save or quick load goes; showPopupMenu: shows the right-click
    // popup menu, whose chosen item becomes the pending action (empty: the action does nothing);
    // reload: an author's reload (kAuthorActionReload), true when the game was read again
    // and resumes from its reloaded positions (empty: the action does nothing).
    SystemActions(ScreenHost& host, WindowActions& window, ScriptState& script, SaveSlots& saves,
                  SystemScreens& screens, Notices& notices,
                  std::function<void()> showPopupMenu = {}, std::function<bool()> reload = {});

    // Serves the pending actions; true when the script position changed (a game loaded,
    // back to the title, a quit request). In the "system" display mode nothing is served.
    bool serve(InputContext context) override;

    // The quick save of the key, the popup menu and the boss key: slot 0, titled
    // "クイックセーブ", and the notice that says how it went. False when it was refused (a
    // scene replay: nothing is said) or failed.
    bool quickSave();

  private:
    // The game replays a scene: saving and loading are refused.
    bool replayingScene();
    // The message window stays hidden until any input arrives: the scene alone, as a
    // screen of its own.
    void hideWindow();
    // The quick load, and the notice that says how it went; true when the game was loaded.
    bool quickLoad();

    ScreenHost& host_;
    WindowActions& window_;
    ScriptState& script_;
    SaveSlots& saves_;
    SystemScreens& screens_;
    Notices& notices_;
    std::function<void()> showPopupMenu_;
    std::function<bool()> reload_;
};

} // namespace velmira
