// The system actions: while a message is shown or the player is asked to choose, every
// input action other than advancing the text is a request of the system - the popup menu,
// hiding the message window, the history, quick save and quick load, going back to the
// title, the screen modes, the boss key, quitting. This one dispatcher serves them and
// tells the waiting code whether the script position changed (a load, back to the title, a
// quit request), in which case the waiting code abandons what it was doing.
//
// While the game's variable "シーン回想" is not 0 the game replays a scene, and the save
// and load actions are refused (taken and ignored). A game that does not define it never
// replays a scene, and gets no trace line for it.
//
// The save/load screen and the configuration dialog join here with their screens; until
// then their actions are taken and do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "app/message_pump.h"
#include "ui/screen_host.h"

namespace velmira {

class BacklogScreen;
class ButtonSets;
class MainWindow;
class SaveSlots;
class Screen;
class ScriptRunner;

class SystemActions final : public SystemActionServer {
  public:
    // backlog: the history that action 14 opens.
    SystemActions(MessagePump& pump, MainWindow& window, Screen& screen, ScriptRunner& runner,
                  ButtonSets& buttons, SaveSlots& saves, BacklogScreen& backlog);

    // Shows the right-click popup menu; the chosen item becomes the pending action.
    void setPopupMenu(std::function<void()> showPopupMenu) {
        showPopupMenu_ = std::move(showPopupMenu);
    }

    // Serves the pending actions; true when the script position changed (back to the
    // title, a quit request). In the "system" display mode nothing is served.
    bool serve(InputContext context) override;

    // The quick save of the key, the popup menu and the boss key: slot 0, titled
    // "クイックセーブ". False when it was refused (a scene replay) or failed.
    bool quickSave();

  private:
    // The game replays a scene: saving and loading are refused.
    bool replayingScene();
    // The message window stays hidden until any input arrives.
    void hideWindow();

    MessagePump& pump_;
    MainWindow& window_;
    Screen& screen_;
    ScriptRunner& runner_;
    ButtonSets& buttons_;
    SaveSlots& saves_;
    BacklogScreen& backlog_;
    std::function<void()> showPopupMenu_;
};

} // namespace velmira
