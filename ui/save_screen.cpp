#include "ui/save_screen.h"

#include <optional>
#include <string>

#include "graphics/blitter.h"
#include "platform/encoding.h"
#include "resource/sjis.h"
#include "save/save_notices.h"
#include "save/save_slots.h"
#include "ui/actions.h"
#include "ui/button_set.h"
#include "ui/memo_edit.h"

namespace velmira {
namespace {

constexpr int32_t kOkX = 390, kDeleteX = 520, kBackX = 650, kControlsY = 542;
constexpr int32_t kLineStep = 33;           // the description's lines
constexpr int32_t kCounterX = 164;          // on the protect mark's line
constexpr char kProtectMark[] = "\x81\xc9"; // ∨

struct Area {
    int32_t left, top, right, bottom; // inclusive
    bool contains(Point p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
};
constexpr Area kMemoArea{148, 520, 756, 541};
// The protect mark's line lies beside the OK, delete and back buttons: the counter ends
// where the OK button begins.
constexpr int32_t kCounterRight = kOkX - SaveLoadScreen::kPanelX;

// One line of the description, from the pen: characters up to the first that would pass
// right. A header is outside data: a line feed or another control byte in it is left
// out, so that no line of a damaged header runs into the lines below or over the buttons.
void drawLine(TextWriter& writer, Surface& panel, std::string_view text, int32_t right) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        uint32_t code = byte;
        if (sjis::isLeadByte(byte)) {
            if (i + 1 >= text.size()) return; // a lead byte without its trail ends the text
            code = uint32_t(byte) << 8 | static_cast<uint8_t>(text[++i]);
        } else if (byte < 0x20 || byte == 0x7f) {
            continue;
        }
        if (writer.penX + writer.advance(code) > right) return;
        writer.drawCharacter(panel, code, Wrap::Off);
    }
}
constexpr Area kProtectArea{148, 553, 167, 572};

} // namespace

SaveLoadScreen::SaveLoadScreen(ScreenHost& host, const ArchiveIndex& archives, SaveSlots& slots,
                               platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs,
                               MemoEdit* memo, Notices& notices, EngineObserver& observer)
    : host_(host), archives_(archives), slots_(slots), memo_(memo), notices_(notices),
      observer_(observer), writer_(writerFonts, writerGlyphs, host.frames().size) {
    writer_.setFont(kTextSize, kTextGap);
}

SaveLoadScreen::~SaveLoadScreen() = default;

const char* SaveLoadScreen::picture(const ModePicture& pictures) const {
    return mode_ == SlotScreenMode::Save ? pictures.save : pictures.load;
}

bool SaveLoadScreen::show(SlotScreenMode mode) {
    observer_.slotScreenOpened(mode == SlotScreenMode::Save);
    open(mode);
    Turn turn = Turn::Stay;
    // After an action the next turn comes at once; otherwise the turn waits for an event.
    bool soon = true;
    while (turn == Turn::Stay) {
        const uint32_t now = host_.clock().now();
        if (!host_.pumpAndPollInput(InputContext::SystemScreen,
                                    soon ? NextDue::nextTurn(now) : NextDue(now))) {
            turn = Turn::Loaded; // quitting: the caller unwinds as after a load
            break;
        }
        const int32_t action = host_.pendingAction();
        if (action == kActionNone) {
            soon = false;
            showFrame();
            continue;
        }
        soon = true;
        const int32_t index = host_.pendingIndex();
        host_.clearPendingAction();
        turn = serve(action, index);
    }
    close();
    return turn == Turn::Loaded;
}

void SaveLoadScreen::open(SlotScreenMode mode) {
    mode_ = mode;
    open_ = true;
    selection_ = -1;
    FrameBuffers& frames = host_.frames();
    const ScreenSize size = frames.size;
    if (!headers_) headers_ = std::make_unique<std::array<SlotHeader, kSlots>>();

    // The picture as it stands, the mode's background over it and the empty picture in
    // every cell; shown at once while the slots are read.
    if (background_.createScreen(PixelFormat::Bgr24, size))
        copyFrame(background_, frames.front, size);
    {
        Image base;
        if (base.load(archives_, picture(kBaseImage))) copy(background_, base, 0, 0);
    }
    if (emptyCell_.load(archives_, picture(kEmptyImage))) {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            copy(background_, emptyCell_, cell(slot).x, cell(slot).y);
    }
    paintFront(host_, [&](Surface& front) { copyFrame(front, background_, size); });
    quickMarker_.load(archives_, kQuickImage);
    cursor_.load(archives_, picture(kCursorImage));
    panel_.create(PixelFormat::Abgr32, kPanelWidth, kPanelHeight);

    host_.buttons().arm(ButtonArming::SystemScreen);
    host_.clearPendingAction();
    drawn_ = false;
    rebuild();
}

void SaveLoadScreen::close() {
    ButtonSets& buttons = host_.buttons();
    buttons.screen.clear();
    buttons.arm(ButtonArming::None);
    host_.clearPendingAction();
    background_.reset();
    panel_.reset();
    quickMarker_.reset();
    cursor_.reset();
    emptyCell_.reset();
    headers_.reset();
    open_ = false;
    observer_.screenClosed();
}

void SaveLoadScreen::rebuild() {
    ButtonSet& set = host_.buttons().screen;
    set.clear();
    const bool saving = mode_ == SlotScreenMode::Save;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        SlotHeader& header = (*headers_)[size_t(slot)];
        readable_[size_t(slot)] = slots_.readHeader(slot, header);
        Image image;
        if (readable_[size_t(slot)])
            image.assign(header.thumbnail());
        else if (saving)
            image.assign(emptyCell_);
        set.add(std::move(image), 1, slot, cell(slot).x, cell(slot).y);
    }
    // The quick save is made by its key alone.
    if (saving) set.enable(SaveSlots::kQuickSaveSlot, false);
    set.add(archives_, 1, kOkId, picture(kOkImage), kOkX, kControlsY);
    set.add(archives_, 1, kDeleteId, picture(kDeleteImage), kDeleteX, kControlsY);
    set.add(archives_, 1, kBackId, picture(kBackImage), kBackX, kControlsY);
    drawPanel();
}

const SlotHeader* SaveLoadScreen::selectedHeader() const {
    if (selection_ < 0 || selection_ >= kSlots || !readable_[size_t(selection_)]) return nullptr;
    return &(*headers_)[size_t(selection_)];
}

void SaveLoadScreen::drawPanel() {
    ++panelVersion_;
    if (panel_.empty()) return;
    panel_.clear();
    const SlotHeader* header = selectedHeader();
    if (!header) return;
    writer_.left = 0;
    writer_.top = 0;
    writer_.right = kPanelWidth;
    writer_.bottom = kPanelHeight;
    auto line = [&](int32_t x, int32_t y, std::string_view text, int32_t right = kPanelWidth) {
        writer_.penX = x;
        writer_.penY = y;
        drawLine(writer_, panel_, text, right);
    };
    line(0, 0, header->text(SlotHeader::Line::Chapter));
    line(0, kLineStep, header->text(SlotHeader::Line::Date));
    line(0, 2 * kLineStep, header->text(SlotHeader::Line::Memo));
    if (header->isProtected()) line(0, 3 * kLineStep, kProtectMark);
    line(kCounterX, 3 * kLineStep, std::to_string(header->counter()), kCounterRight);
}

SaveLoadScreen::Turn SaveLoadScreen::serve(int32_t action, int32_t index) {
    ButtonSet& set = host_.buttons().screen;
    if (action == kActionOk) {
        // A click comes with its button; Enter takes the button under the mouse, where the
        // arrows put it.
        const int32_t id = index >= 0 ? index : set.hit(host_.mouse());
        if (id >= 0) return press(id);
        return Turn::Stay;
    }
    if (action == kActionClick) {
        clickOutside(host_.mouse());
        return Turn::Stay;
    }
    std::optional<Point> moved;
    action = set.navigate(action, host_.mouse(), [&](Point to) {
        host_.moveMouse(to);
        moved = to;
    });
    if (moved) {
        if (const int32_t id = set.hit(*moved); id >= 0) observer_.focusMoved(focusWords(id));
    }
    if (action == kActionCancel || action == kRawRightButton) return Turn::Back;
    return Turn::Stay;
}

std::string SaveLoadScreen::focusWords(int32_t id) const {
    switch (id) {
    case kOkId:
        return mode_ == SlotScreenMode::Save ? "セーブ" : "ロード";
    case kDeleteId:
        return "削除";
    case kBackId:
        return "戻る";
    default:
        break;
    }
    if (id < 0 || id >= kSlots) return {};
    // The slot, then what its panel shows: chapter, date and memo; an empty slot says so.
    std::string words =
        id == SaveSlots::kQuickSaveSlot ? "クイックセーブ" : "スロット " + std::to_string(id);
    if (!readable_[size_t(id)]) return words + "、空き";
    const SlotHeader& header = (*headers_)[size_t(id)];
    for (const SlotHeader::Line line :
         {SlotHeader::Line::Chapter, SlotHeader::Line::Date, SlotHeader::Line::Memo}) {
        // A line of blanks is nothing to read.
        const std::string_view text = header.text(line);
        if (text.find_first_not_of(" \x81\x40") != std::string_view::npos)
            words += "、" + platform::sjisToUtf8(text);
    }
    if (header.isProtected()) words += "、保護";
    return words;
}

SaveLoadScreen::Turn SaveLoadScreen::press(int32_t id) {
    if (id >= 0 && id < kSlots) {
        selection_ = id;
        drawPanel();
        return Turn::Stay;
    }
    if (id == kBackId) return Turn::Back;
    if (selection_ < 0) return Turn::Stay;
    const SlotHeader* header = selectedHeader();
    const bool isProtected = header && header->isProtected();
    if (id == kOkId) {
        if (mode_ == SlotScreenMode::Load) {
            const SlotResult loaded = slots_.load(selection_);
            notices_.post(saveNoticeText(SlotAction::Load, loaded));
            return loaded ? Turn::Loaded : Turn::Back;
        }
        if (isProtected) return Turn::Stay;
        // A save that worked shows in its slot; one that failed is told.
        notices_.post(saveNoticeText(SlotAction::Save, slots_.save(selection_)));
        rebuild();
    } else if (id == kDeleteId) {
        if (isProtected) return Turn::Stay;
        if (slots_.remove(selection_)) observer_.slotDeleted(selection_);
        selection_ = -1;
        rebuild();
    }
    return Turn::Stay;
}

void SaveLoadScreen::clickOutside(Point mouse) {
    if (!selectedHeader()) return;
    if (kMemoArea.contains(mouse)) {
        editMemo();
    } else if (kProtectArea.contains(mouse)) {
        toggleProtection();
    }
}

void SaveLoadScreen::toggleProtection() {
    SlotHeader header = *selectedHeader();
    header.setProtected(!header.isProtected());
    rewrite(header);
}

void SaveLoadScreen::editMemo() {
    if (!memo_) return;
    SlotHeader header = *selectedHeader();
    const std::optional<std::string> memo = memo_->edit(header.text(SlotHeader::Line::Memo));
    // The edit field covered part of the screen: the next frame is drawn whole.
    drawn_ = false;
    host_.clearPendingAction();
    if (!memo) return;
    header.setText(SlotHeader::Line::Memo, *memo);
    rewrite(header);
}

void SaveLoadScreen::rewrite(const SlotHeader& header) {
    const int32_t slot = selection_;
    const SlotHeader& before = (*headers_)[size_t(slot)];
    const bool protectChanged = before.isProtected() != header.isProtected();
    const bool memoChanged =
        before.text(SlotHeader::Line::Memo) != header.text(SlotHeader::Line::Memo);
    // A header that did not reach the disk is not shown either.
    if (!slots_.rewriteHeader(slot, header)) return;
    (*headers_)[size_t(slot)] = header;
    if (protectChanged) observer_.slotProtected(slot, header.isProtected());
    if (memoChanged) observer_.memoWritten(slot, header.text(SlotHeader::Line::Memo));
    drawPanel();
}

void SaveLoadScreen::showFrame() {
    const Point mouse = host_.mouse();
    ButtonSets& buttons = host_.buttons();
    const int32_t hot = buttons.screen.hit(mouse);
    // Only the button under the mouse, the left button, the selection and the description
    // change the picture.
    const Look look{selection_, hot, hot != -1 && host_.leftDown(), panelVersion_};
    FrameBuffers& frames = host_.frames();
    if (drawn_ && look == look_ && frames.frontVersion == drawnVersion_) return;
    const ScreenSize size = frames.size;
    paintFront(host_, [&](Surface& front) {
        copyFrame(front, background_, size);
        if (!panel_.empty()) copy(front, panel_, kPanelX, kPanelY);
        buttons.draw(front, mouse, host_.leftDown(), false);
        if (!quickMarker_.empty()) copy(front, quickMarker_, cell(0).x, cell(0).y);
        if (selection_ >= 0 && !cursor_.empty())
            copy(front, cursor_, cell(selection_).x - 2, cell(selection_).y - 2);
    });
    drawn_ = true;
    look_ = look;
    drawnVersion_ = frames.frontVersion;
}

} // namespace velmira
