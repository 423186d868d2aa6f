// The memo's edit field: a line at (148, 522), 609 x 20 pixels, white text in the Gothic
// face at 20 pixels on RGB(0x0A, 0x00, 0x6D), holding the memo with a caret, over the
// save/load screen. The player types through the desktop's input method (the platform's
// text entry): the text being composed shows at the caret, underlined, until it is
// committed. Backspace and Delete remove a whole character, Left, Right, Home and End
// move the caret, a left press inside the field puts it there; Return, Tab or any other
// mouse press on the window confirms, Escape cancels. While the field is open its loop
// takes every event (pumpOneEvent): the window's shortcuts and menu commands never
// act, and a quit request cancels the edit and the program quits as usual.
//
// Only the field's rectangle is drawn and presented, once per change; when the edit ends
// the pixels the field covered are put back. Where the platform has no text entry the
// memo cannot be edited: edit() returns nothing at once and the trace says so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/pixel.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "platform/text_entry.h"
#include "resource/trace.h"
#include "text/text_writer.h"
#include "ui/memo_edit.h"
#include "ui/memo_field.h"
#include "ui/screen_host.h"

namespace velmira {

class GlyphRenderer;

class MemoEditor final : public MemoEdit {
  public:
    static constexpr platform::FrameRect kArea{148, 522, 609, 20};
    static constexpr Rgb kBackground{0x0A, 0x00, 0x6D};
    static constexpr Rgb kTextColour{0xFF, 0xFF, 0xFF};
    static constexpr int32_t kTextSize = 20;

    // entry: the platform's text entry (null: none, and nothing can be edited). The field's
    // writer makes its font from `fonts` and draws with `glyphs`, the renderer the
    // engine's writers share; `trace` hears why a memo could not be edited.
    MemoEditor(ScreenHost& host, platform::TextEntry* entry, platform::FontEngine& fonts,
               GlyphRenderer& glyphs, const Trace& trace);

    std::optional<std::string> edit(std::string_view memo) override;

  private:
    // One character of the shown text and where it starts, before scrolling.
    struct Placed {
        size_t offset = 0;
        uint32_t code = 0;
        int32_t x = 0, width = 0;
    };
    // Lays the shown text out, scrolls so that the caret is in view and draws the field
    // into the front buffer's rectangle, presenting only that.
    void draw(const MemoField& field);
    void layOut(std::string_view text);
    int32_t advance(uint32_t code);
    // Where the character at a byte offset of the laid-out text starts (its end: the
    // text's width).
    int32_t xOf(size_t offset) const;
    // The character boundary of the laid-out text nearest to a window x.
    size_t offsetAt(int32_t x) const;
    bool inside(Point p) const;

    ScreenHost& host_;
    platform::TextEntry* entry_;
    const Trace& trace_;
    TextWriter writer_;
    OwnedSurface field_;  // the field's picture, drawn off screen and copied in one piece
    OwnedSurface behind_; // what the field covers while it is open
    std::vector<Placed> placed_;
    int32_t textWidth_ = 0;
    int32_t scroll_ = 0; // pixels of the text left of the field's edge
    // Advances of the characters met so far: laying a line out renders no glyph twice.
    std::unordered_map<uint32_t, int32_t> advances_;
};

} // namespace velmira
