// The choice menu: what the player sees of a `SELECT` block. Each choice line becomes a
// button of the choice set whose id is the line's number in the block (hidden lines keep
// their numbers), and the menu waits until one is taken.
//
// Text choices ("text [visible-condition]") are a column of "sys_select_item.png" buttons
// (three frames) at (100, 160 + 70 k), their texts drawn once per menu in white, the
// fixed-pitch Gothic at 26 pixels, centred over the 600-pixel-wide buttons by the byte
// length L of the text: x = (600 - 13 L) >> 1, so a text of 47 bytes or more starts left
// of the list and is cut off at its left edge. The message window stays on screen so that
// the question before the choice can be read.
//
// Map choices ("icon place [visible-condition [enabled-condition]]") put the icon of the
// map file (ui/choice_map.h) at the place; the place's hover picture shows while the mouse
// is over it. An icon whose enabled-condition is false cannot be taken; with four frames
// it shows its fourth. A line naming an icon or place the map lacks is left out. When the
// map file cannot be read, the lines become text choices showing their icon's name (and
// hidden by their visible-condition), so the game can still go on.
//
// While the menu waits, the pump runs in the choice menu's input context: the arrows (and
// the pad) move the mouse cursor from choice to choice, Enter takes the choice under it, a
// click takes the one clicked, and every other action goes to the system actions - which
// close the menu without a choice when the game goes elsewhere (a load, back to the title,
// quitting). A menu opened in a novel layout first switches the window to the box.
// Skipping stops at a choice; with the preference stopSkipAfterChoice off, skip mode is
// switched on again after it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "platform/fonts.h"
#include "script/chooser.h"
#include "text/text_writer.h"
#include "ui/choice_map.h"
#include "ui/engine_observer.h"
#include "ui/screen_host.h"

namespace velmira {

class ArchiveIndex;
class GlyphRenderer;
class MessageWindow;
class MessageSink;
class ScriptState;
struct UserPreferences;

class ChoiceMenu final : public Chooser {
  public:
    // The buttons and layout of text choices.
    static constexpr char kItemImage[] = "sys_select_item.png";
    static constexpr int32_t kItemFrames = 3;
    static constexpr Point kListOrigin{100, 160};
    static constexpr int32_t kItemPitch = 70;
    static constexpr int32_t kListWidth = 600;
    static constexpr int32_t kTextSize = 26;
    static constexpr int32_t kTextGap = 6;
    static constexpr int32_t kTextTop = 20; // the text's top inside its button's row

    // The x of a text of that many bytes in the list (negative for long texts).
    static int32_t textX(size_t bytes);

    // writerFonts and writerGlyphs make the menu's text writer. The script's state gives
    // the display mode, the running line and evaluates the conditions; page is the message
    // display, switched to the box layout for a menu; the observer hears every menu.
    ChoiceMenu(ScreenHost& host, SystemActionServer& actions, const ArchiveIndex& archives,
               const MessageWindow& window, ScriptState& script, MessageSink& page,
               platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs,
               const UserPreferences& preferences, EngineObserver& observer);

    // Chooser
    bool begin(std::string_view layout) override;
    bool add(int number, std::string_view line) override;
    int run() override;

    // What tests look at while a menu is open.
    bool mapMode() const { return mapMode_; }
    const Surface& textLayer() const { return textLayer_; }

  private:
    // The visible-condition of a line: empty is true.
    bool condition(std::string_view expression);
    bool addText(int number, std::string_view text);
    bool addMapChoice(int number, std::string_view icon, std::string_view place, bool enabled);
    // Draws the texts of the text choices on the text layer, once per menu.
    void drawTexts();
    // One frame of the waiting menu, when it would look different from the last: over a
    // moving scene only where it moved, when it can.
    void showFrame();
    // The menu's own pieces over the scene and the window: the buttons (hover and pressed
    // as look has them) and the texts; with clip, only the pixels inside it.
    void drawOver(Surface& front, const FrameLook& look, bool boxVisible,
                  const platform::FrameRect* clip) const;
    // The trace line of a menu whose text choices have no button to click.
    void traceUnclickable(std::span<const OfferedChoice> offered) const;
    // Keyboard navigation reached the choice with this number (its button's id): told to
    // the observer as its place in the menu and its words.
    void focusChoice(int32_t number);
    // Enter without a clicked button: the choice under the mouse, or 0.
    int32_t choiceAtMouse();
    // The menu is gone: buttons, texts, map and count.
    void clear();

    ScreenHost& host_;
    SystemActionServer& actions_;
    const ArchiveIndex& archives_;
    const MessageWindow& window_;
    ScriptState& script_;
    MessageSink& page_;
    const UserPreferences& preferences_;
    EngineObserver& observer_;
    TextWriter writer_;

    bool mapMode_ = false;
    // A map was named but could not be read: its lines are shown as text choices.
    bool mapMissing_ = false;
    ChoiceMap map_;
    // The choices placed, in order; a text choice's row in the list is its index.
    struct Placed {
        int32_t number = 0;
        std::string text;  // the text, or the icon's name
        std::string place; // map choices
        bool enabled = true;
    };
    std::vector<Placed> placed_;
    OwnedSurface textLayer_;
    RedrawGate gate_;
    // The rectangles of the last frame drawn where the scene moved.
    std::vector<platform::FrameRect> moved_;
};

} // namespace velmira
