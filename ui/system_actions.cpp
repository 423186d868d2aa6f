#include "ui/system_actions.h"

#include "graphics/transitions.h"
#include "save/save_notices.h"
#include "save/save_slots.h"
#include "script/script_state.h"
#include "ui/actions.h"
#include "ui/button_set.h"

namespace velmira {

SystemActions::SystemActions(ScreenHost& host, WindowActions& window, ScriptState& script,
                             SaveSlots& saves, SystemScreens& screens, Notices& notices,
                             std::function<void()> showPopupMenu, std::function<bool()> reload)
    : host_(host), window_(window), script_(script), saves_(saves), screens_(screens),
      notices_(notices), showPopupMenu_(std::move(showPopupMenu)), reload_(std::move(reload)) {}

bool SystemActions::replayingScene() {
    FlagStore& flags = script_.flags();
    return flags.isDefined(kSceneReplayVariable) && flags.lookup(kSceneReplayVariable) != 0;
}

bool SystemActions::quickSave() {
    if (replayingScene()) return false;
    const SlotResult result = saves_.quickSave();
    notices_.post(saveNoticeText(SlotAction::QuickSave, result));
    return bool(result);
}

bool SystemActions::quickLoad() {
    if (replayingScene()) return false;
    const SlotResult result = saves_.quickLoad();
    notices_.post(saveNoticeText(SlotAction::QuickLoad, result));
    return bool(result);
}

bool SystemActions::serve(InputContext context) {
    // An author's reload is served in either display mode.
    if (host_.pendingAction() == kAuthorActionReload) {
        host_.clearPendingAction();
        return reload_ && reload_();
    }
    if (script_.scriptMode() == ScriptMode::System) return false;
    host_.buttons().arm(ButtonArming::None);
    while (host_.pendingAction() != 0) {
        const int32_t action = host_.pendingAction();
        host_.clearPendingAction();
        switch (action) {
        case kActionMenu:
            // The chosen item arrives as the next pending action.
            if (showPopupMenu_) showPopupMenu_();
            host_.pumpAndPollInput(context, IdleSleep::No);
            continue;
        case kActionBossKey:
            window_.bossKey();
            host_.pumpAndPollInput(context, IdleSleep::No);
            continue;
        case kActionHideWindow:
            hideWindow();
            return false;
        case kActionQuickSave:
            quickSave();
            return false;
        case kActionQuickLoad:
            // A load that failed leaves the game as it was.
            return quickLoad();
        case kActionHistory:
            screens_.showHistory();
            return false;
        case kActionSave:
            // A quit while the screen is open is seen by the caller's next pump.
            if (!replayingScene()) screens_.showSlots(SlotScreenMode::Save);
            return false;
        case kActionLoad:
            return !replayingScene() && screens_.showSlots(SlotScreenMode::Load);
        case kActionConfig:
            screens_.showSettings();
            return false;
        case kActionRollBack:
            // Refused, as loading is, while the game replays a scene.
            return !replayingScene() && screens_.stepBack();
        case kActionTitle:
            // What was not saved is lost, as in quitting: the player is asked first.
            if (!window_.confirmBackToTitle()) return false;
            script_.requestRestart();
            return true;
        case kActionQuit:
            window_.requestClose();
            return true;
        default:
            window_.serveScreenModeAction(action);
            return false;
        }
    }
    return false;
}

void SystemActions::hideWindow() {
    // The scene without the window shows at once; then the turns block until an input, or
    // keep to the refresh slots while the scene behind moves: a hidden window over a still
    // scene costs nothing until the player acts.
    const auto sceneDue = [this] {
        const uint32_t now = host_.clock().now();
        return host_.transitions().sceneSettled() ? NextDue(now) : NextDue::nextTurn(now);
    };
    host_.showScene();
    while (host_.pumpAndPollInput(InputContext::SystemScreen, sceneDue())) {
        if (host_.pendingAction() != 0) break;
        host_.showScene();
    }
    host_.clearPendingAction();
}

} // namespace velmira
