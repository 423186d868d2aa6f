// The save/load screen: the full-screen page on which the player picks one of the slots
// 0-23, sees each slot's thumbnail and description, saves, loads or deletes a game, writes
// a memo on a slot and protects it against overwriting. One routine serves both modes; the
// mode picks the pictures ("sys_save_*.png" or "sys_load_*.png"; the quick-save marker is
// "sys_save_quick.png" in both) and what OK does.
//
//   the grid: 4 rows x 6 columns, slot = row * 6 + column, the cell of column c, row r at
//   (34 + 126c, 94 + 82r); a slot with a readable header is a button showing its 104 x 78
//   thumbnail, an empty slot the empty-slot picture in save mode and no button at all in
//   load mode; slot 0 is the quick save, marked at (34, 94), and cannot be chosen for a
//   save (it can be loaded);
//   OK 1001 at (390, 542), delete 1002 at (520, 542), back 1003 at (650, 542);
//   the description of the selected slot, 600 x 130 at (150, 456): the chapter line, the
//   date line 33 pixels below, the memo 66 below, "∨" at 99 when the slot is protected and
//   the counter (the death count saved with the game) at x 164 of that line; drawn anew
//   from the slot's header after every change, each text on its one line (control bytes
//   of a damaged header left out), cut at the panel's edge, the counter where the OK
//   button begins;
//   the selection cursor at (32 + 126c, 92 + 82r);
//   a click in x 148-167, y 553-572 toggles the selected slot's protection, a click in
//   x 148-756, y 520-541 edits its memo in place; both write the header back.
//
// A protected slot refuses to be saved over or deleted. A slot whose header cannot be read
// is empty in save mode and absent in load mode; protecting or writing a memo on it does
// nothing (there is no file to write to). A failed load leaves the screen as backing out
// does.
//
// The screen waits in the system screens' input context: the mouse hovers and presses,
// the arrows and the pad move the mouse cursor from slot to slot (Enter takes the button
// under it), and Esc, Backspace, Tab and the right button back out. It draws a frame only
// when its look changes, so a waiting screen costs no more than the events it receives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/surface.h"
#include "platform/fonts.h"
#include "save/slot_header.h"
#include "text/text_writer.h"
#include "ui/engine_observer.h"
#include "ui/notices.h"
#include "ui/screen_host.h"

namespace velmira {

class ArchiveIndex;
class GlyphRenderer;
class MemoEdit;
class SaveSlots;

enum class SlotScreenMode : uint8_t { Save, Load };

class SaveLoadScreen {
  public:
    // The screen's pictures, one of each pair by mode.
    struct ModePicture {
        const char* save;
        const char* load;
    };
    static constexpr ModePicture kBaseImage{"sys_save_base.png", "sys_load_base.png"};
    static constexpr ModePicture kEmptyImage{"sys_save_empty.png", "sys_load_empty.png"};
    static constexpr ModePicture kCursorImage{"sys_save_cursor.png", "sys_load_cursor.png"};
    static constexpr ModePicture kOkImage{"sys_save_ok.png", "sys_load_ok.png"};
    static constexpr ModePicture kDeleteImage{"sys_save_del.png", "sys_load_del.png"};
    static constexpr ModePicture kBackImage{"sys_save_back.png", "sys_load_back.png"};
    static constexpr char kQuickImage[] = "sys_save_quick.png"; // in both modes
    static constexpr int32_t kSlots = 24;
    static constexpr int32_t kColumns = 6;
    static constexpr int32_t kOkId = 1001;
    static constexpr int32_t kDeleteId = 1002;
    static constexpr int32_t kBackId = 1003;
    static constexpr int32_t kPanelX = 150, kPanelY = 456;
    static constexpr int32_t kPanelWidth = 600, kPanelHeight = 130;
    static constexpr int32_t kTextSize = 20, kTextGap = 20;

    // Where a slot's cell lies (its button, its thumbnail).
    static constexpr Point cell(int32_t slot) {
        return {34 + 126 * (slot % kColumns), 94 + 82 * (slot / kColumns)};
    }

    // slots saves, loads and rewrites; memo edits a memo in place (null: a memo cannot be
    // edited, and clicking its line does nothing); notices tell the player of a save or
    // load that failed; the observer hears the screen open and close and what the player
    // did to a slot besides saving and loading (which the slots report themselves).
    SaveLoadScreen(ScreenHost& host, const ArchiveIndex& archives, SaveSlots& slots,
                   platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs, MemoEdit* memo,
                   Notices& notices, EngineObserver& observer);
    ~SaveLoadScreen();

    // Shows the screen until the player leaves it. True when a game was loaded or the
    // program quits; false when the player backed out, after saving, or when a load failed.
    // The next frame the caller draws shows the scene again.
    bool show(SlotScreenMode mode);

    // The steps around show()'s loop, for measuring them: the picture behind, the pictures,
    // the 24 headers read and their buttons made, the first frame shown; and leaving.
    void open(SlotScreenMode mode);
    void close();

    // What tests look at while the screen is open.
    bool isOpen() const { return open_; }
    int32_t selection() const { return selection_; }
    const Surface& panel() const { return panel_; }

  private:
    enum class Turn : uint8_t { Stay, Back, Loaded };

    // The slots' headers read again and the buttons made from them.
    void rebuild();
    void drawPanel();
    Turn serve(int32_t action, int32_t index);
    Turn press(int32_t id);
    // What keyboard navigation reads out for the button id (UTF-8): a slot with its
    // chapter, date and memo, or the control's name.
    std::string focusWords(int32_t id) const;
    void clickOutside(Point mouse);
    void toggleProtection();
    void editMemo();
    // Writes the selected slot's changed header; the screen keeps it once it is on the disk.
    void rewrite(const SlotHeader& header);
    void showFrame();
    const SlotHeader* selectedHeader() const;
    const char* picture(const ModePicture& pictures) const;

    ScreenHost& host_;
    const ArchiveIndex& archives_;
    SaveSlots& slots_;
    MemoEdit* memo_;
    Notices& notices_;
    EngineObserver& observer_;
    TextWriter writer_;

    SlotScreenMode mode_ = SlotScreenMode::Save;
    bool open_ = false;
    int32_t selection_ = -1;
    // The headers as last read (readable_ false: the slot is empty).
    std::unique_ptr<std::array<SlotHeader, kSlots>> headers_;
    std::array<bool, kSlots> readable_{};
    OwnedSurface background_; // the picture behind, the mode's background, the empty cells
    OwnedSurface panel_;
    Image quickMarker_, cursor_;
    Image emptyCell_; // the mode's empty-slot picture, the button of an empty cell in save mode
    int32_t panelVersion_ = 0; // counts the panel's changes
    // What changes the picture: the selection, the button under the mouse and whether it is
    // pressed, and the description panel.
    struct Look {
        int32_t selection = -1;
        int32_t hot = -1;
        bool pressed = false;
        int32_t panelVersion = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // The last frame drawn: its look and the front buffer's version after it. The scene
    // behind does not show through, so unlike RedrawGate its moving asks for nothing.
    bool drawn_ = false;
    Look look_;
    uint64_t drawnVersion_ = 0;
};

} // namespace velmira
