/*
 * Runs the memo edit loop. edit() saves the pixels under the field, starts the platform's text
 * entry and then pumps events one at a time, handing typed text, composed text and editing keys to
 * a MemoField and redrawing after each change. draw() lays the field's shown text out into placed_
 * (byte offset, code, x and width per character), scrolls so the caret is visible, paints off
 * screen into field_ and copies only that rectangle to the front buffer. xOf and offsetAt map
 * between byte offsets and x through the same placed_, so they follow the last draw. When the loop
 * ends the saved pixels go back and the pending action is cleared.
 */
#include "ui/memo_editor.h"

#include <algorithm>

#include "graphics/blitter.h"
#include "resource/sjis.h"
#include "text/glyph_renderer.h"

namespace velmira {
namespace {

// The largest advance one character may have: 80 pixels at size 20.
constexpr int32_t kMaxAdvance = 4 * MemoEditor::kTextSize;

} // namespace

MemoEditor::MemoEditor(ScreenHost& host, platform::TextEntry* entry, platform::FontEngine& fonts,
                       GlyphRenderer& glyphs, const Trace& trace)
    : host_(host), entry_(entry), trace_(trace),
      writer_(fonts, glyphs, ScreenSize{kArea.width, kArea.height}) {
    writer_.setFont(kTextSize, 0);
    writer_.colour = kTextColour;
}

// The first time a code is met the writer measures it and the clamped width is cached; later
// lookups come from advances_ only.
int32_t MemoEditor::advance(uint32_t code) {
    const auto known = advances_.find(code);
    if (known != advances_.end()) return known->second;
    // A game's broken font cannot move the line's positions out of reach.
    const int32_t width = std::clamp(writer_.advance(code), 0, kMaxAdvance);
    advances_.emplace(code, width);
    return width;
}

void MemoEditor::layOut(std::string_view text) {
    placed_.clear();
    int32_t x = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = sjis::characterLength(text, i);
        uint32_t code = static_cast<uint8_t>(text[i]);
        // A double-byte character's code is its lead byte shifted up 8 and OR-ed with the trail
        // byte: 0x82 0xA0 gives 0x82A0.
        if (length == 2) code = code << 8 | static_cast<uint8_t>(text[i + 1]);
        const int32_t width = advance(code);
        placed_.push_back({i, code, x, width});
        x += width;
        i += length;
    }
    // xOf gives this width for an offset past the last character, so a caret at the end sits right
    // after it.
    textWidth_ = x;
}

int32_t MemoEditor::xOf(size_t offset) const {
    const auto at = std::find_if(placed_.begin(), placed_.end(),
                                 [&](const Placed& p) { return p.offset >= offset; });
    return at == placed_.end() ? textWidth_ : at->x;
}

void MemoEditor::draw(const MemoField& field) {
    const MemoField::Shown shown = field.shown();
    layOut(shown.text);
    const int32_t width = kArea.width, height = kArea.height;
    // The caret stays in view, and a text shorter than the field never scrolls.
    const int32_t caretX = xOf(shown.caret);
    // With the field 609 wide and the caret at x 700, scroll_ becomes 92 and the caret lands at
    // field x 608; the clamp keeps one pixel past the text for a caret at its end.
    if (caretX < scroll_) scroll_ = caretX;
    if (caretX >= scroll_ + width) scroll_ = caretX - width + 1;
    scroll_ = std::clamp(scroll_, 0, std::max(0, textWidth_ + 1 - width));

    fillRect(field_, kBackground, 0, 0, width, height);
    for (const Placed& p : placed_) {
        // Characters wholly left or right of the visible window are skipped; partly visible ones
        // are drawn and cut at the field's edges.
        if (p.x + p.width <= scroll_ || p.x - scroll_ >= width) continue;
        writer_.penX = p.x - scroll_;
        writer_.penY = 0;
        writer_.drawCharacter(field_, p.code, Wrap::Off);
    }
    // The composed text is underlined along the field's bottom row.
    if (shown.composedEnd > shown.composedBegin) {
        const int32_t begin = xOf(shown.composedBegin);
        fillRect(field_, kTextColour, begin - scroll_, height - 1, xOf(shown.composedEnd) - begin,
                 1);
    }
    fillRect(field_, kTextColour, caretX - scroll_, 0, 1, height);
    paintFrontRect(host_, kArea.x, kArea.y, width, height,
                   [&](Surface& front) { copy(front, field_, kArea.x, kArea.y); });
}

bool MemoEditor::inside(Point p) const {
    return p.x >= kArea.x && p.x < kArea.x + kArea.width && p.y >= kArea.y &&
           p.y < kArea.y + kArea.height;
}

size_t MemoEditor::offsetAt(int32_t x) const {
    // The boundary nearest to the point: before a character when left of its middle.
    const int32_t textX = x - kArea.x + scroll_;
    for (const Placed& p : placed_)
        if (textX < p.x + p.width / 2) return p.offset;
    // Right of every character's middle: the boundary after the last character, whose length
    // follows from its code (above 0xFF it took two bytes).
    return placed_.empty() ? 0 : placed_.back().offset + (placed_.back().code > 0xFF ? 2 : 1);
}

std::optional<std::string> MemoEditor::edit(std::string_view memo) {
    if (!entry_) {
        trace_.write("memo: this platform cannot take typed text; the memo stays as it is");
        return std::nullopt;
    }
    // A quit seen earlier leaves the memo unchanged without opening the field.
    if (host_.quitSeen()) return std::nullopt;
    Surface& front = host_.frames().front;
    // On a failed allocation nothing has been drawn yet, so returning here leaves the screen as it
    // was.
    if (!field_.create(PixelFormat::Bgr24, kArea.width, kArea.height) ||
        !behind_.create(front.format(), kArea.width, kArea.height))
        return std::nullopt;
    copyRect(behind_, front, 0, 0, kArea.width, kArea.height, kArea.x, kArea.y);

    MemoField field(memo, kMaxBytes);
    scroll_ = 0;
    entry_->start(kArea);
    draw(field);
    std::optional<std::string> result;
    bool open = true;
    platform::Event event;
    while (open && host_.pumpOneEvent(event)) {
        using platform::EventType;
        using platform::Key;
        switch (event.type) {
        case EventType::TextInput:
            field.type(event.text().text);
            draw(field);
            break;
        case EventType::TextEditing:
            field.compose(event.text().text, event.text().cursor);
            draw(field);
            break;
        case EventType::KeyDown: {
            // Alt with a key is the window's business (its shortcuts are swallowed here).
            if (event.key().modifiers & platform::kModAlt) break;
            switch (event.key().key) {
            case Key::Return:
            case Key::Tab:
                result = field.text();
                open = false;
                // This continue goes to the while loop, skipping the redraw; the loop then ends
                // because open is false.
                continue;
            case Key::Escape:
                open = false;
                continue;
            case Key::Backspace:
                field.backspace();
                break;
            case Key::Delete:
                field.erase();
                break;
            case Key::Left:
                field.left();
                break;
            case Key::Right:
                field.right();
                break;
            case Key::Home:
                field.home();
                break;
            case Key::End:
                field.end();
                break;
            default:
                // Keys not handled here change nothing, so no frame is drawn for them.
                continue; // typed keys come as text
            }
            draw(field);
            break;
        }
        case EventType::MouseDown: {
            const platform::MouseData& m = event.mouse();
            if (m.button == platform::MouseButton::Left && inside({m.x, m.y})) {
                // While composing, a click does not move the caret, as the composed text is shown
                // at the caret.
                if (!field.composing()) {
                    field.placeCaret(offsetAt(m.x));
                    draw(field);
                }
                break;
            }
            // Any other press confirms, including a left press outside the field.
            result = field.text();
            open = false;
            break;
        }
        case EventType::Expose:
            // The window may have changed its size: the input method's candidate window
            // goes beside the field where it now is.
            entry_->start(kArea);
            break;
        default:
            break;
        }
    }
    entry_->stop();
    // Putting back behind_ hides the field before the caller redraws the screen.
    paintFrontRect(host_, kArea.x, kArea.y, kArea.width, kArea.height,
                   [&](Surface& f) { copy(f, behind_, kArea.x, kArea.y); });
    // What the events of the edit asked of the game (the click that confirmed it) is not
    // the game's to serve.
    host_.clearPendingAction();
    return result;
}

} // namespace velmira
