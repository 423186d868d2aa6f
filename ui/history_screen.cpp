#include "ui/history_screen.h"

#include <algorithm>
#include <optional>

#include "graphics/blitter.h"
#include "graphics/transitions.h"
#include "resource/sjis.h"
#include "text/history.h"
#include "ui/actions.h"
#include "ui/button_set.h"
#include "ui/self_voicing.h"

namespace velmira {
namespace {

constexpr int32_t kDragTop = 20, kDragBottom = 580; // the bar's column between the arrows

// Draws text as TextWriter::drawString does, until the pen's line starts below the
// surface: nothing further could show, so a message far longer than its row costs no
// more than what fits on the screen.
void drawVisible(TextWriter& writer, Surface& surface, std::string_view text, Wrap wrap) {
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (writer.penY >= surface.height()) return;
        const auto byte = static_cast<uint8_t>(text[i]);
        if (!sjis::isLeadByte(byte)) {
            writer.drawCharacter(surface, byte, wrap);
            continue;
        }
        const bool alone = i + 1 >= text.size() || text[i + 1] == '\0';
        const uint32_t trail = alone ? 0 : static_cast<uint8_t>(text[++i]);
        writer.drawCharacter(surface, uint32_t(byte) << 8 | trail, wrap);
        if (alone) return;
    }
}

} // namespace

int32_t HistoryScreen::dragScroll(int32_t y) {
    // Division toward zero, as the design computes it: just below y 550 still gives 0.
    return std::clamp((550 - y) * 50 / 500, 0, kMaxScroll);
}

HistoryScreen::HistoryScreen(ScreenHost& host, const ArchiveIndex& archives, const History& history,
                             platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs,
                             VoiceReplay& voice, EngineObserver& observer)
    : host_(host), archives_(archives), history_(history), voice_(voice), observer_(observer),
      writer_(writerFonts, writerGlyphs, host.frames().size) {
    writer_.setFont(kTextSize, kTextGap);
}

void HistoryScreen::show() {
    observer_.historyOpened();
    open();
    // After an action the next turn comes at once, so that a press in the bar's column is
    // followed even when the mouse then keeps still; otherwise the turn waits for an event.
    bool soon = true;
    for (;;) {
        const uint32_t now = host_.clock().now();
        if (!host_.pumpAndPollInput(InputContext::SystemScreen,
                                    soon ? NextDue::nextTurn(now) : NextDue(now)))
            break;
        const int32_t action = host_.pendingAction();
        if (action == kActionNone) {
            soon = false;
            if (drag()) layOut();
            showFrame();
            continue;
        }
        soon = true;
        const int32_t index = host_.pendingIndex();
        host_.clearPendingAction();
        if (!serve(action, index)) break;
    }
    close();
}

void HistoryScreen::open() {
    open_ = true;
    scroll_ = 0;
    FrameBuffers& frames = host_.frames();
    const ScreenSize size = frames.size;

    // The picture as it stands, darkened, with the bar; shown at once while the rest loads.
    host_.transitions().updateScene();
    if (backdrop_.createScreen(PixelFormat::Bgr24, size) && frames.front.width() == size.width &&
        frames.front.height() >= size.height && frames.front.format() == PixelFormat::Bgr24)
        dim(backdrop_.pixels(), frames.front.pixels(), size_t(size.width) * size_t(size.height) * 3,
            kDimLevel);
    paintFront(host_, [&](Surface& front) { copyFrame(front, backdrop_, size); });
    {
        Image bar;
        if (bar.load(archives_, kBarImage)) copy(backdrop_, bar, kBarX, 0);
    }
    handle_.load(archives_, kHandleImage);
    textLayer_.create(PixelFormat::Abgr32, kLayerWidth, kLayerHeight);

    ButtonSets& buttons = host_.buttons();
    ButtonSet& set = buttons.screen;
    set.clear();
    for (int32_t id = 1; id <= kRows; ++id)
        set.add(archives_, kButtonFrames, id, kItemImage, 0, (kRows - id) * kRowHeight);
    set.add(archives_, kButtonFrames, kUpId, kUpImage, kBarX, 0);
    set.add(archives_, kButtonFrames, kDownId, kDownImage, kBarX, kDownY);
    set.markScroll(kUpId);
    set.markScroll(kDownId);
    buttons.arm(ButtonArming::SystemScreen);
    host_.clearPendingAction();
    drawn_ = false;
    layOut();
}

void HistoryScreen::close() {
    ButtonSets& buttons = host_.buttons();
    buttons.screen.clear();
    buttons.arm(ButtonArming::None);
    host_.clearPendingAction();
    handle_.reset();
    textLayer_.reset();
    backdrop_.reset();
    open_ = false;
    observer_.screenClosed();
}

void HistoryScreen::layOut() {
    textLayer_.clear();
    ButtonSet& set = host_.buttons().screen;
    History::Entry entry;
    for (int32_t row = 0; row < kRows; ++row) {
        const int32_t top = row * kRowHeight;
        history_.get(scroll_ + kRows - row, entry);
        set.enable(kRows - row, !entry.voice.empty());
        if (textLayer_.empty()) continue;
        writer_.penX = historyNameX(entry.name);
        writer_.penY = top + kTextTop;
        drawVisible(writer_, textLayer_, entry.name, Wrap::Off);
        writer_.left = kTextLeft;
        writer_.top = top + kTextTop;
        writer_.right = kLayerWidth;
        writer_.bottom = top + kRowHeight;
        writer_.home();
        drawVisible(writer_, textLayer_, entry.text, Wrap::On);
    }
    drawn_ = false;
}

bool HistoryScreen::drag() {
    if (!host_.leftDown()) return false;
    const Point mouse = host_.mouse();
    if (mouse.x < kBarX || mouse.x >= kBarX + kBarWidth || mouse.y < kDragTop ||
        mouse.y >= kDragBottom)
        return false;
    const int32_t scroll = dragScroll(mouse.y);
    if (scroll == scroll_) return false;
    scroll_ = scroll;
    return true;
}

void HistoryScreen::focusEntry(int32_t number) {
    History::Entry entry;
    if (history_.get(number, entry))
        observer_.focusMoved(SelfVoicing::pageWords(entry.name, entry.text));
}

void HistoryScreen::replay(int32_t id) {
    History::Entry entry;
    if (!history_.get(id + scroll_, entry) || entry.voice.empty()) return;
    const bool played = voice_.replayVoice(entry.voice);
    observer_.voiceReplayed(entry.voice, played);
}

bool HistoryScreen::serve(int32_t action, int32_t index) {
    const int32_t scroll = scroll_;
    ButtonSet& set = host_.buttons().screen;
    if (action == kActionOk) {
        // A click comes with its button; Enter takes the button under the mouse, where the
        // arrows put it.
        const int32_t id = index >= 0 ? index : set.hit(host_.mouse());
        if (id == kUpId) {
            ++scroll_;
        } else if (id == kDownId) {
            --scroll_;
        } else if (id >= 1 && id <= kRows) {
            replay(id);
        }
    }
    std::optional<Point> moved;
    action = set.navigate(action, host_.mouse(), [&](Point to) {
        host_.moveMouse(to);
        moved = to;
    });
    if (const int32_t id = moved ? set.hit(*moved) : -1; id >= 1 && id <= kRows)
        focusEntry(id + scroll_);
    switch (action) {
    case kActionCancel:
    case kRawRightButton:
        return false;
    case kActionPageUp:
        ++scroll_;
        break;
    case kActionPageDown:
        --scroll_;
        break;
    default:
        break;
    }
    scroll_ = std::clamp(scroll_, 0, kMaxScroll);
    if (scroll_ != scroll) {
        layOut();
        // The bottom row's message, the newest in view: PageUp after PageUp reads the
        // messages back one by one, PageDown forward again.
        focusEntry(scroll_ + 1);
    }
    return true;
}

void HistoryScreen::showFrame() {
    const Point mouse = host_.mouse();
    const int32_t hot = host_.buttons().screen.hit(mouse);
    // Only the button under the mouse and its pressed state change the picture, not where
    // the mouse is on it.
    const FrameLook look{-1, Point{hot, 0}, hot != -1 && host_.leftDown(), scroll_};
    FrameBuffers& frames = host_.frames();
    if (drawn_ && look == look_ && frames.frontVersion == drawnVersion_) return;
    paintFront(host_, [&](Surface& front) {
        copyFrame(front, backdrop_, frames.size);
        host_.buttons().draw(front, mouse, host_.leftDown(), false);
        if (!handle_.empty()) copy(front, handle_, kBarX, handleY(scroll_));
        if (!textLayer_.empty()) copy(front, textLayer_, 0, 0);
    });
    drawn_ = true;
    look_ = look;
    drawnVersion_ = frames.frontVersion;
}

} // namespace velmira
