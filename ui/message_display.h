// The message display: one message line of the scenario becomes what the player sees and
// waits for. It splits the speaker's name from the text, hands both to the message window,
// reveals the text at the player's speed and waits for the page to be advanced - by a
// click or key, by the auto-advance timer or the end of the voice, or not at all while
// skipping. It keeps the script display mode's side of the window (layout and clearing).
//
// Speeds: the player's preference (0-4) gives milliseconds per time unit of the window,
// 24, 16, 8, 4 or 0 (everything at once); an ordinary character costs 4 units at the
// start of a message. Auto mode advances 7000 - 700 x autoSpeed ms after the text is out,
// or when the voice that was playing then has ended.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/saved_area.h"
#include "script/message_sink.h"
#include "script/next_due.h"
#include "ui/engine_observer.h"
#include "ui/screen_host.h"

namespace velmira {

class History;
class MessageWindow;
struct LayoutRect;
struct UserPreferences;

// What the page display asks of the sound: whether the voice still plays, and stopping it.
class VoiceChannel {
  public:
    virtual ~VoiceChannel() = default;
    virtual bool voicePlaying() = 0;
    virtual void stopVoice() = 0;
};

// Milliseconds per time unit for a text speed preference; other values give 10.
int32_t millisecondsPerTextUnit(int32_t speed);
// The auto-advance delay for the preference autoSpeed (0-10): never below 0.
int32_t autoAdvanceDelay(int32_t autoSpeed);

class MessageDisplay final : public MessageSink {
  public:
    // The name of a message is cut to what a 4096-byte buffer holds.
    static constexpr size_t kMaxNameBytes = 4095;
    // The box's one button, which opens the configuration dialog.
    static constexpr char kConfigButtonImage[] = "sys_box_config.png";

    // host: the pump, input, buffers and button sets a page waits and draws with; actions:
    // the system actions a page serves; observer: told of every page and how it ended;
    // voice: the channel a page stops and waits for (null: no voice ever plays).
    MessageDisplay(ScreenHost& host, SystemActionServer& actions, MessageWindow& window,
                   History& history, const UserPreferences& preferences, EngineObserver& observer,
                   VoiceChannel* voice = nullptr);

    // MessageSink
    void showMessage(std::string_view line, bool alreadyRead) override;
    void clearPage() override;
    void setDisplayMode(ScriptMode mode) override;
    void markHistorySavePoint() override;
    bool skipping() const override { return host_.skipping(); }
    void stopSkipping() override { host_.setNormalMode(); }

  private:
    // Returns when the page was advanced, skipped, the script position changed or quit.
    void pageDisplay(std::string_view name, std::string_view text, bool novel, bool alreadyRead);
    // Types the text out; false when the page display is over (quit, or the script
    // position changed).
    bool typeText(int32_t msPerUnit);
    // When the typing loop next has a token to lay out (the time the budget pays for it),
    // or every turn while the scene moves.
    NextDue typingDue(uint32_t start, int32_t msPerUnit) const;
    PageEvent::Kind waitForPage();
    // When the waiting page next looks different unless an event comes: the wait icon's
    // next cell, the auto-advance time (autoAt), or every turn while the scene moves or a
    // voice whose end turns the page plays.
    NextDue waitingDue(uint32_t now, bool voiceTurnsPage, uint32_t autoAt) const;
    void notify(PageEvent::Kind kind, std::string_view name = {}, std::string_view text = {}) {
        observer_.page(PageEvent{kind, name, text});
    }
    // One frame: the scene, the window and, while waiting for the page, the wait icon and
    // the box buttons. A waiting frame that would look like the last one is not drawn; one
    // that differs from it only in the icon's cell redraws and presents just the icon.
    void showFrame(bool waiting);
    // The icon's next cell over the last waiting frame: what lay under the icon is put
    // back and the new cell drawn on it. False when that frame cannot be had so (its
    // buttons were drawn over the icon, or the frame changed since).
    bool redrawWaitIcon(uint32_t now);
    // The characters typed since the last typing frame, drawn and presented alone over
    // that frame: typed is their box on the frame. False when the frame cannot be had so
    // (the buffers are not the screen's plain pictures).
    bool redrawCharacters(const LayoutRect& typed);
    // A frame over a scene that moves, drawn over the last frame where nobody drew since:
    // the scene is updated, and only where it moved (and where typed characters lie, and
    // the icon when its cell changed or the scene moved under it) is it put back with the
    // window's part over it and presented. False when the frame cannot be had so (a
    // cross-fade, a new scene; sceneUpdated tells whether the scene was updated whole
    // then): a whole frame follows.
    bool redrawMoved(const LayoutRect* typed, bool icon, uint32_t now, bool& sceneUpdated);
    bool voicePlaying() const { return voice_ && voice_->voicePlaying(); }
    void stopVoiceOnPage();

    ScreenHost& host_;
    SystemActionServer& actions_;
    MessageWindow& window_;
    History& history_;
    const UserPreferences& preferences_;
    EngineObserver& observer_;
    VoiceChannel* voice_;
    ScriptMode mode_ = ScriptMode::Adv;

    // A waiting page draws a frame only when it would look different: the icon's cell, the
    // mouse over the buttons, whether the box buttons may show (the look's state), the
    // scene.
    RedrawGate waitingGate_;
    // Typing draws a frame only when a token was laid out since the last one.
    RedrawGate typingGate_;
    // Where the last waiting frame's icon lies on the front buffer and the pixels it
    // covers there; valid only while nothing was drawn over the icon.
    SavedArea iconUnderlay_;
    // Scratch of redrawMoved: the rectangles presented.
    std::vector<platform::FrameRect> moved_;
};

} // namespace velmira
