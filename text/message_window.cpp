#include "text/message_window.h"

#include <algorithm>
#include <cstring>

#include "graphics/blitter.h"
#include "graphics/rotation_draw.h"
#include "resource/preferences.h"
#include "resource/sjis.h"
#include "text/message_markup.h"

namespace velmira {
namespace {

// Script variables of the clock box.
constexpr char kStoryProgress[] =
    "\x83\x56\x83\x69\x83\x8a\x83\x49\x90\x69\x8d\x73"; // シナリオ進行
constexpr char kMFlagTotal[] = "\x82\x6c\x83\x74\x83\x89\x83\x4f\x8d\x87\x8c\x76"; // Ｍフラグ合計
constexpr char kLFlagTotal[] = "\x82\x6b\x83\x74\x83\x89\x83\x4f\x8d\x87\x8c\x76"; // Ｌフラグ合計

constexpr uint32_t kOpenBracket = 0x8175;  // 「
constexpr uint32_t kCloseBracket = 0x8176; // 」
constexpr uint32_t kEmphasisDot = 0x8145;  // ・

constexpr int32_t kSize = MessageWindow::kCharacterSize;
constexpr int32_t kRubyRise = kSize / 2; // the ruby line sits this far above the text line
constexpr int32_t kPageWidth = 800;
constexpr int32_t kPageHeight = 600;
constexpr int32_t kBoxHeight = 200; // the text layer when the box picture is missing
constexpr int32_t kNamePlateCentreX = 142;
constexpr int32_t kNamePlateY = 18;
constexpr int32_t kNamePlateWidth = 300;
constexpr int32_t kNamePlateHeight = 45;
constexpr int32_t kWaitIconSize = 24;
// The clock on the box: the hands turn about this point of the box, their pivot is this
// point of the hand picture, and the face goes on top at this position.
constexpr int32_t kClockCentreX = 715, kClockCentreY = 105;
constexpr int32_t kHandPivotX = 80, kHandPivotY = 80;
constexpr int32_t kClockFaceX = 630, kClockFaceY = 0;

// Pen positions stay within this range, so that no sum of a position and a glyph offset
// or advance can overflow, however long a message or name is; the layer clips far
// earlier.
constexpr int64_t kPenLimit = int64_t{1} << 26;

int32_t movePen(int64_t position, int64_t delta) {
    return static_cast<int32_t>(std::clamp(position + delta, -kPenLimit, kPenLimit));
}

// Calls f(code) for each character of a name: one byte, or lead << 8 | trail. A lead
// byte at the very end is half a character and is dropped.
template <typename F> void forEachCharacter(std::string_view text, F&& f) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sjis::characterLength(text, i);
        const uint8_t byte = static_cast<uint8_t>(text[i]);
        if (length == 1 && sjis::isLeadByte(byte)) return;
        f(length == 1 ? uint32_t{byte} : uint32_t{byte} << 8 | static_cast<uint8_t>(text[i + 1]));
        i += length;
    }
}

} // namespace

MessageWindow::MessageWindow(platform::FontEngine& fonts, GlyphRenderer& renderer,
                             const ArchiveIndex& archives, const UserPreferences& preferences,
                             std::function<int32_t(std::string_view name)> variables)
    : fontEngine_(fonts), renderer_(renderer), archives_(archives), preferences_(preferences),
      variables_(std::move(variables)) {
    gothic_ = fontEngine_.createFont(platform::kFacePGothic, kSize, 400);
    mincho_ = fontEngine_.createFont(platform::kFacePMincho, kSize, 700);
    fixedGothic_ = fontEngine_.createFont(platform::kFaceGothic, kSize, 400);
}

MessageWindow::~MessageWindow() = default;

int32_t MessageWindow::variable(std::string_view name) const {
    return variables_ ? variables_(name) : 0;
}

// ---- pages and layouts ----------------------------------------------------------------------

void MessageWindow::switchLayout(bool novel) {
    changedWhole_ = true;
    waitIcon_.load(archives_, kPromptImage);
    if (novel) {
        windowX_ = 0;
        windowY_ = 0;
        textLayer_.create(PixelFormat::Abgr32, kPageWidth, kPageHeight);
    } else {
        windowX_ = 0;
        windowY_ = 400;
        buildBoxImage();
    }
}

void MessageWindow::buildBoxImage() {
    const int32_t progress = variable(kStoryProgress);
    if (progress < 1 || progress > 3) {
        clock_.built = false;
        boxImage_.load(archives_, progress == 0 ? kBoxImage : kNoClockBoxImage);
        return;
    }
    static constexpr const char* kFaces[] = {"sys_box_clock1.png", "sys_box_clock2.png",
                                             "sys_box_clock3.png"};
    const int32_t mTotal = variable(kMFlagTotal);
    const int32_t lTotal = variable(kLFlagTotal);
    // Each picture is looked at (and read when it changed) in the order they are drawn.
    bool same = clock_.built && clock_.progress == progress && clock_.mTotal == mTotal &&
                clock_.lTotal == lTotal;
    same = keepPicture(clock_.base, clock_.stamps[0], kClockBoxImage) && same;
    same = keepPicture(clock_.face, clock_.stamps[1], kFaces[progress - 1]) && same;
    same = keepPicture(clock_.hourHand, clock_.stamps[2], kHourHandImage) && same;
    same = keepPicture(clock_.minuteHand, clock_.stamps[3], kMinuteHandImage) && same;
    if (same) return;
    // The hands are drawn into a copy of the base picture, never into the base itself;
    // the box goes by the base's name.
    Image box;
    box.assign(clock_.base);
    drawRotated(box, clock_.hourHand, kClockCentreX, kClockCentreY, kHandPivotX, kHandPivotY,
                mTotal / 14.0);
    drawRotated(box, clock_.minuteHand, kClockCentreX, kClockCentreY, kHandPivotX, kHandPivotY,
                lTotal / 16.0);
    copy(box, clock_.face, kClockFaceX, kClockFaceY);
    boxImage_.adopt(kClockBoxImage, std::move(box));
    clock_.progress = progress;
    clock_.mTotal = mTotal;
    clock_.lTotal = lTotal;
    clock_.built = !clock_.base.empty() && !clock_.face.empty() && !clock_.hourHand.empty() &&
                   !clock_.minuteHand.empty();
}

bool MessageWindow::keepPicture(Image& kept, MemberStamp& stamp, const char* name) {
    MemberStamp now;
    if (archives_.stamp("img", name, now) && !kept.empty() && kept.name() == name && now == stamp)
        return true;
    kept.reset();
    kept.load(archives_, name);
    stamp = now;
    if (kept.empty()) kept.reset(); // read again next time, as a first time
    return false;
}

void MessageWindow::clearPage(int32_t displayMode) {
    changedWhole_ = true;
    if (!textLayer_.empty()) std::memset(textLayer_.pixels(), 0, textLayer_.byteCount());
    if (displayMode == 1) {
        rect_ = kNovelRect;
        fillRectWithOpacity(textLayer_, Rgb{0, 0, 0}, 0, 0, kPageWidth, kPageHeight, 127);
    } else {
        rect_ = kBottomBoxRect;
    }
    penX_ = rect_.left;
    penY_ = rect_.top;
}

// ---- a message ------------------------------------------------------------------------------

void MessageWindow::setText(std::string_view message) {
    tokens_.clear();
    nextToken_ = 0;
    tokenizeMessage(message, tokens_);
}

std::string MessageWindow::historyText() const {
    return plainText(tokens_);
}

void MessageWindow::setName(std::string_view name, bool novel) {
    changedWhole_ = true;
    textColour_ = speakerColours_.colourOf(name, preferences_.textColour);
    if (novel) {
        rect_ = kNovelRect;
        newLine();
        if (!name.empty()) {
            forEachCharacter(name, [&](uint32_t code) {
                const Advance a = drawGlyph(fixedGothic_.get(), code, 1.0, penX_, penY_);
                penX_ = movePen(penX_, a.x);
                penY_ = movePen(penY_, a.y);
            });
            const Advance a = drawGlyph(fixedGothic_.get(), kOpenBracket, 1.0, penX_, penY_);
            penX_ = movePen(penX_, a.x);
            penY_ = movePen(penY_, a.y);
            // Wrapped lines of this message start under its first character.
            rect_.left = penX_;
            tokens_.push_back(kCloseBracket);
        }
    } else {
        if (!boxImage_.empty()) {
            textLayer_.assign(boxImage_);
        } else if (textLayer_.format() == PixelFormat::Abgr32 && textLayer_.width() == kPageWidth &&
                   textLayer_.height() == kBoxHeight) {
            // No box picture: the text still shows, on a clear layer of the box's size.
            std::memset(textLayer_.pixels(), 0, textLayer_.byteCount());
        } else {
            textLayer_.create(PixelFormat::Abgr32, kPageWidth, kBoxHeight);
        }
        rect_ = kBottomBoxRect;
        if (!name.empty()) {
            // Centred on the name plate: half the width of as many half-width characters
            // as the name has bytes.
            int32_t x = movePen(kNamePlateCentreX, -static_cast<int64_t>(name.size()) * kSize / 4);
            int32_t y = kNamePlateY;
            forEachCharacter(name, [&](uint32_t code) {
                const Advance a = drawGlyph(fixedGothic_.get(), code, 1.0, x, y);
                x = movePen(x, a.x);
                y = movePen(y, a.y);
            });
        } else if (hasAlpha(textLayer_.format())) {
            // Narration: the name plate is made transparent.
            const int32_t w = std::min(kNamePlateWidth, textLayer_.width());
            const int32_t h = std::min(kNamePlateHeight, textLayer_.height());
            const int32_t bpp = textLayer_.bytesPerPixel();
            for (int32_t y = 0; y < h; ++y) {
                uint8_t* p = textLayer_.row(y); // the alpha byte comes first in both formats
                for (int32_t x = 0; x < w; ++x)
                    p[x * bpp] = 0;
            }
        }
        penX_ = rect_.left;
        penY_ = rect_.top;
    }
    nextToken_ = 0;
    timeUsed_ = 0;
    speedStep_ = 2;
    moveRubyToPen();
    lastClass_ = false;
    rubyPinned_ = false;
    inRubyText_ = false;
    noWait_ = false;
    emphasis_ = false;
    pendingRuby_.clear();
}

bool MessageWindow::reveal(int32_t budget) {
    for (;;) {
        if (budget >= 0 && budget <= timeUsed_) return true;
        if (nextToken_ >= tokens_.size()) {
            // Ruby text at the very end of a message has no character after it to close
            // its base: it goes over the base that ends at the pen.
            layOutRuby();
            tokens_.clear();
            nextToken_ = 0;
            return false;
        }
        const uint32_t token = tokens_[nextToken_++];
        ++tokensRevealed_;
        switch (token) {
        case kTokenPause:
            timeUsed_ += 40;
            break;
        case kTokenLineBreak:
            // Ruby read before the break belongs to the base on this line.
            if (!inRubyText_) layOutRuby();
            newLine();
            break;
        case kTokenFaster:
            speedStep_ = std::min(speedStep_ + 1, 4);
            break;
        case kTokenSlower:
            speedStep_ = std::max(speedStep_ - 1, 0);
            break;
        case kTokenRubyBase:
            rubyPinned_ = true;
            moveRubyToPen();
            break;
        case kTokenRubyOpen:
            inRubyText_ = true;
            break;
        case kTokenRubyClose:
            inRubyText_ = false;
            break;
        case kTokenDotsOn:
            emphasis_ = true;
            break;
        case kTokenDotsOff:
            emphasis_ = false;
            break;
        case kTokenNoWaitOn:
            noWait_ = true;
            break;
        case kTokenNoWaitOff:
            noWait_ = false;
            break;
        default:
            if (inRubyText_) {
                rubyPinned_ = false;
                pendingRuby_.push_back(token);
                break;
            }
            layOutRuby();
            if (!noWait_) timeUsed_ += 16 >> speedStep_;
            layOutCharacter(token);
            break;
        }
    }
}

void MessageWindow::draw(Surface& frame, bool withWaitIcon, uint32_t nowMs) const {
    copy(frame, textLayer_, windowX_, windowY_);
    if (withWaitIcon) drawWaitIcon(frame, nowMs);
}

void MessageWindow::drawWaitIcon(Surface& frame, uint32_t nowMs) const {
    const LayoutRect at = waitIconRect();
    copyRect(frame, waitIcon_, at.left, at.top, kWaitIconSize, kWaitIconSize, 0,
             kWaitIconSize * waitIconCell(nowMs));
}

int32_t MessageWindow::textBottom() const {
    return std::min(rect_.bottom, kPageHeight);
}

LayoutRect MessageWindow::waitIconRect() const {
    const int32_t x = movePen(windowX_, penX_), y = movePen(windowY_, penY_);
    return {x, y, x + kWaitIconSize, y + kWaitIconSize};
}

// ---- layout -----------------------------------------------------------------------------------

void MessageWindow::newLine() {
    penX_ = rect_.left;
    penY_ = movePen(penY_, kLineHeight);
}

platform::Font* MessageWindow::fontFor(uint32_t code) const {
    switch (preferences_.font) {
    case 1: // Mincho
        return mincho_.get();
    case 2: // Gothic
        return gothic_.get();
    default: // mixed: kana, Latin and punctuation in Mincho, kanji in Gothic
        return messageCharacterClass(code) ? mincho_.get() : gothic_.get();
    }
}

bool MessageWindow::renderGlyph(platform::Font* font, uint32_t code, double scale,
                                Advance& advance) {
    if (renderer_.render(font, code, scale)) {
        advance = {renderer_.advanceX(), renderer_.advanceY()};
        return true;
    }
    // Nothing to draw, but the character keeps its place: the line reads the same with
    // a gap as it would with the glyph.
    const int32_t full = code > 0xFF ? kSize : kSize / 2;
    advance = {static_cast<int32_t>(full * scale), 0};
    return false;
}

void MessageWindow::compositeGlyph(int32_t x, int32_t y) {
    const int32_t shadow = preferences_.textShadow ? 1 : 0;
    if (shadow) renderer_.composite(textLayer_, x + 1, y + 1, Rgb{0, 0, 0});
    renderer_.composite(textLayer_, x, y, textColour_);
    if (changedWhole_ || renderer_.width() <= 0 || renderer_.height() <= 0) return;
    // The coverage map's box and its shadow's, clipped to the layer in 64 bits so that
    // far-off pens cannot wrap.
    const int64_t left = int64_t{x} + renderer_.xOffset();
    const int64_t top = int64_t{y} + renderer_.yOffset();
    const auto clip = [](int64_t v, int32_t limit) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit));
    };
    const LayoutRect box{clip(left, textLayer_.width()), clip(top, textLayer_.height()),
                         clip(left + renderer_.width() + shadow, textLayer_.width()),
                         clip(top + renderer_.height() + shadow, textLayer_.height())};
    if (box.left >= box.right || box.top >= box.bottom) return;
    if (changed_.left >= changed_.right) {
        changed_ = box;
        return;
    }
    changed_ = {std::min(changed_.left, box.left), std::min(changed_.top, box.top),
                std::max(changed_.right, box.right), std::max(changed_.bottom, box.bottom)};
}

bool MessageWindow::takeChangedRect(LayoutRect& changed) {
    const bool onlyGlyphs = !changedWhole_;
    changed = {};
    if (onlyGlyphs && changed_.left < changed_.right)
        changed = {movePen(windowX_, changed_.left), movePen(windowY_, changed_.top),
                   movePen(windowX_, changed_.right), movePen(windowY_, changed_.bottom)};
    changed_ = {};
    changedWhole_ = false;
    return onlyGlyphs;
}

void MessageWindow::drawRect(Surface& frame, const LayoutRect& area) const {
    // The area on the layer, clipped to it and to the frame.
    const int64_t left = std::max({int64_t{area.left}, int64_t{windowX_}, int64_t{0}});
    const int64_t top = std::max({int64_t{area.top}, int64_t{windowY_}, int64_t{0}});
    const int64_t right = std::min(
        {int64_t{area.right}, int64_t{windowX_} + textLayer_.width(), int64_t{frame.width()}});
    const int64_t bottom = std::min(
        {int64_t{area.bottom}, int64_t{windowY_} + textLayer_.height(), int64_t{frame.height()}});
    if (left >= right || top >= bottom) return;
    copyRect(frame, textLayer_, static_cast<int32_t>(left), static_cast<int32_t>(top),
             static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top),
             static_cast<int32_t>(left - windowX_), static_cast<int32_t>(top - windowY_));
}

MessageWindow::Advance MessageWindow::drawGlyph(platform::Font* font, uint32_t code, double scale,
                                                int32_t x, int32_t y) {
    Advance advance;
    if (renderGlyph(font, code, scale, advance)) compositeGlyph(x, y);
    return advance;
}

void MessageWindow::layOutCharacter(uint32_t code) {
    if (!isLineStartCharacter(code) && int64_t{penX_} + kSize > rect_.right) newLine();
    const bool characterClass = messageCharacterClass(code);
    if (!rubyPinned_ && characterClass != lastClass_) moveRubyToPen();
    lastClass_ = characterClass;
    const int32_t x0 = penX_;
    const Advance a = drawGlyph(fontFor(code), code, 1.0, penX_, penY_);
    penX_ = movePen(penX_, a.x);
    penY_ = movePen(penY_, a.y);
    // The emphasis dot is centred over the character just drawn.
    if (emphasis_)
        drawGlyph(fixedGothic_.get(), kEmphasisDot, 1.0, (x0 + penX_ - kSize) / 2,
                  penY_ - kSize + 6);
}

void MessageWindow::moveRubyToPen() {
    rubyX_ = penX_;
    rubyY_ = movePen(penY_, -kRubyRise);
}

void MessageWindow::layOutRuby() {
    if (pendingRuby_.empty()) return;
    // Each ruby character is centred in its own equal share of the base; a base narrower
    // than its ruby gives shares smaller than the glyphs, which then simply follow on.
    const int64_t slot = (int64_t{penX_} - rubyX_) / static_cast<int64_t>(pendingRuby_.size());
    for (uint32_t code : pendingRuby_) {
        Advance a;
        const bool drawn = renderGlyph(gothic_.get(), code, 0.5, a);
        const int64_t gap = std::max<int64_t>(slot - a.x, 0);
        const int64_t half = gap / 2;
        rubyX_ = movePen(rubyX_, half);
        if (drawn) compositeGlyph(rubyX_, rubyY_);
        rubyX_ = movePen(rubyX_, a.x + (gap - half));
        rubyY_ = movePen(rubyY_, a.y);
    }
    pendingRuby_.clear();
}

} // namespace velmira
