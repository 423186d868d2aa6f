// The history: the history screen, where the player reads the last messages again and
// replays their voices. It shows eight entries of the history at a time over the game's
// picture darkened to half (every byte x 127 >> 8), newest at the bottom:
//
//   row r (0 top ... 7 bottom, 75 pixels each) shows entry scroll + 8 - r; its name in
//   18-pixel white characters ending at x 180 (pen x = 180 - bytes * 18 / 2), its text
//   wrapped from x 200 to 780, both from 10 pixels below the row's top;
//   the row's button "sys_log_item.png" (three frames; id 8 - r) replays the entry's
//   voice and is enabled only for an entry that has one;
//   the scroll bar "sys_log_bar.png" at x 780 with "sys_log_icon_up.png" (id 100, older)
//   above and "sys_log_icon_down.png" (id 101, newer) below it, and the handle
//   "sys_log_handle.png" at y 520 - scroll * 500 / 49.
//
// scroll runs from 0 (entries 1-8) to 49 (entries 50-57): the two oldest entries are never
// shown. PageUp and the wheel away from the player scroll to older entries, PageDown and
// the wheel toward the player to newer ones; the arrows move the mouse cursor between the
// voice buttons (from one onto a scroll button they scroll a page instead), Enter replays
// the voice under the cursor; dragging with the left button anywhere in the bar's column
// between the arrows (y 20-579) puts the handle's middle under the mouse. Esc, Backspace,
// Tab and the right or middle button close the screen.
//
// While it waits the screen draws a frame only when the look changes (the scroll, the
// button under the mouse, the left button), and it pumps with nothing due: the picture
// behind it is frozen, so a waiting history costs no more than the events it receives.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/surface.h"
#include "platform/fonts.h"
#include "text/text_writer.h"
#include "ui/engine_observer.h"
#include "ui/screen_host.h"

namespace velmira {

class ArchiveIndex;
class History;
class GlyphRenderer;

// What the history asks of the sound: playing an entry's voice again on the voice channel
// (cutting the voice that plays). False when nothing sounds: the file is missing or does
// not decode, or there is no sound device.
class VoiceReplay {
  public:
    virtual ~VoiceReplay() = default;
    virtual bool replayVoice(std::string_view path) = 0;
};

class HistoryScreen {
  public:
    static constexpr char kBarImage[] = "sys_log_bar.png";
    static constexpr char kHandleImage[] = "sys_log_handle.png";
    static constexpr char kItemImage[] = "sys_log_item.png";
    static constexpr char kUpImage[] = "sys_log_icon_up.png";
    static constexpr char kDownImage[] = "sys_log_icon_down.png";
    static constexpr int32_t kButtonFrames = 3;
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kRowHeight = 75;
    static constexpr int32_t kBarX = 780; // the bar's column: x 780-799
    static constexpr int32_t kBarWidth = 20;
    static constexpr int32_t kDownY = 580;
    static constexpr int32_t kUpId = 100;
    static constexpr int32_t kDownId = 101;
    static constexpr int32_t kMaxScroll = 49;
    static constexpr int32_t kTextSize = 18;
    static constexpr int32_t kTextGap = 2;
    static constexpr int32_t kTextLeft = 200;
    static constexpr int32_t kTextTop = 10; // below the row's top
    static constexpr int32_t kLayerWidth = 780;
    static constexpr int32_t kLayerHeight = 600;
    static constexpr int32_t kDimLevel = 127;

    // Where the handle's top is drawn for a scroll position.
    static constexpr int32_t handleY(int32_t scroll) { return 520 - scroll * 500 / kMaxScroll; }
    // The scroll position a drag with the mouse at height y gives (0-49).
    static int32_t dragScroll(int32_t y);

    // writerFonts and writerGlyphs make the screen's text writer; voice plays the entries'
    // voices again; the observer hears the screen open, each replay and the close.
    HistoryScreen(ScreenHost& host, const ArchiveIndex& archives, const History& history,
                  platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs,
                  VoiceReplay& voice, EngineObserver& observer);

    // Shows the history until the player closes it or the program quits. The next frame
    // the caller draws shows the scene again.
    void show();

    // What tests look at while the screen is open.
    bool isOpen() const { return open_; }
    int32_t scroll() const { return scroll_; }
    const Surface& textLayer() const { return textLayer_; }

  private:
    // Darkens the picture into the backdrop and shows it, loads the handle and adds the
    // buttons.
    void open();
    void close();
    // The text layer and the voice buttons for the current scroll position.
    void layOut();
    // Serves one action; false when it closes the screen.
    bool serve(int32_t action, int32_t index);
    // Follows the mouse while the left button drags in the bar's column; true when the
    // scroll position changed.
    bool drag();
    // One frame, unless it would look like the last one drawn.
    void showFrame();
    void replay(int32_t id);
    // Keyboard navigation reached message number (1 the newest): its speaker and text.
    void focusEntry(int32_t number);

    ScreenHost& host_;
    const ArchiveIndex& archives_;
    const History& history_;
    VoiceReplay& voice_;
    EngineObserver& observer_;
    TextWriter writer_;

    bool open_ = false;
    int32_t scroll_ = 0;
    OwnedSurface backdrop_;  // the darkened picture with the bar
    Image handle_;           // the scroll bar's handle
    OwnedSurface textLayer_; // names and texts of the eight rows, 780 x 600
    // The last frame drawn: its look and the front buffer's version after it. The scene
    // behind the backdrop does not show, so unlike RedrawGate its moving asks for nothing.
    bool drawn_ = false;
    FrameLook look_;
    uint64_t drawnVersion_ = 0;
};

} // namespace velmira
