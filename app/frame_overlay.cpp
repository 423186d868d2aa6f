/*
 * Draws the plates shown over the frame: a timed notice at the top right, a skip or auto mark at
 * the top left, and a band of recent error lines along the bottom. Callers post notices and pass
 * trace text. lookAt reduces the current state to a Look of serial numbers and a mark, and
 * addRects and draw place the plates from that Look. Each plate is rendered into a cached Surface
 * and redrawn only when its text changes, or for the error band when its serial or the frame width
 * changes. nextChange gives the pump the notice's expiry time, so a wait wakes to remove it.
 */
#include "app/frame_overlay.h"

#include <array>

#include "graphics/blitter.h"
#include "platform/encoding.h"
#include "resource/sjis.h"
#include "ui/report_lines.h"

namespace velmira {
namespace {

constexpr Rgb kPlateColour{16, 18, 40};
constexpr int32_t kPlateOpacity = 200;
constexpr Rgb kEdgeColour{222, 190, 120};
constexpr int32_t kEdgeOpacity = 200;
constexpr Rgb kNoticeColour{255, 255, 255};
constexpr Rgb kMarkColour{246, 222, 160};
constexpr Rgb kErrorColour{255, 150, 140};

// Calls each(code) for every character of a Shift-JIS text.
template <typename Each> void forEachCharacter(std::string_view text, Each each) {
    // Stops at the first NUL byte, even if the view is longer.
    for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (!sjis::isLeadByte(byte)) {
            each(uint32_t(byte));
        } else if (i + 1 < text.size()) {
            // A two-byte character is packed high byte first: a lead byte 0x82 followed by 0xA0
            // gives 0x82A0. A lead byte with no byte after it is dropped.
            each(uint32_t(byte) << 8 | static_cast<uint8_t>(text[++i]));
        }
    }
}

} // namespace

FrameOverlay::FrameOverlay(platform::Clock& clock, platform::FontEngine& fonts, bool errorBand)
    : clock_(clock), fonts_(fonts), errorBand_(errorBand) {}

FrameOverlay::~FrameOverlay() = default;

void FrameOverlay::post(std::string_view text) {
    // Empty text is ignored, so a notice already showing stays.
    if (text.empty()) return;
    noticeText_.assign(text);
    // Serial numbers tell two notices of the same text apart: the second one shows anew.
    if (++noticeSerial_ == 0) noticeSerial_ = 1;
    noticeEnd_ = clock_.now() + kNoticeMs;
}

void FrameOverlay::traced(std::string_view text) {
    if (!errorBand_) return;
    // Only the first line of a trace is tested and kept.
    const std::string_view line = text.substr(0, text.find('\n'));
    if (!report::isErrorLine(platform::sjisToUtf8(line))) return;
    // At most kErrorLines are kept; when full, the oldest is dropped.
    if (errorLines_.size() == kErrorLines) errorLines_.erase(errorLines_.begin());
    errorLines_.emplace_back(line);
    if (++errorSerial_ == 0) errorSerial_ = 1;
}

void FrameOverlay::clearErrors() {
    errorLines_.clear();
    // The serial only grows, so the plate of the lines before is never taken for new ones.
    if (++errorSerial_ == 0) errorSerial_ = 1;
}

FrameOverlay::Look FrameOverlay::lookAt(uint32_t now, PlayMode mode) const {
    Look look;
    if (noticeSerial_ != 0 && !platform::reached(now, noticeEnd_)) look.notice = noticeSerial_;
    if (mode == PlayMode::Skip) look.mark = Mark::Skip;
    if (mode == PlayMode::Auto) look.mark = Mark::Auto;
    // With no lines the band's serial reads 0, so it disappears even though errorSerial_ still
    // holds its count.
    look.errors = errorLines_.empty() ? 0 : errorSerial_;
    return look;
}

std::optional<uint32_t> FrameOverlay::nextChange(uint32_t now) const {
    // No notice ever posted, or one already expired, leaves nothing for the pump to wake for.
    if (noticeSerial_ == 0 || platform::reached(now, noticeEnd_)) return std::nullopt;
    return noticeEnd_;
}

const Surface& FrameOverlay::plate(Plate& plate, std::string_view text, int32_t size, Rgb colour) {
    // The skip and auto marks share one Plate, so switching between them redraws it.
    if (plate.text == text && !plate.picture.empty()) return plate.picture;
    plate.text.assign(text);
    // One writer, created on first use, serves every plate; its font is changed only when the size
    // differs.
    if (!writer_) writer_ = std::make_unique<TextWriter>(fonts_, glyphs_, ScreenSize{});
    if (writer_->size() != size) writer_->setFont(size, 0);
    int32_t width = 0;
    forEachCharacter(text, [&](uint32_t code) { width += writer_->advance(code); });
    // The width is the sum of the characters' advances plus kPadX on each side; the height is the
    // font size plus kPadY above and below.
    if (!plate.picture.create(PixelFormat::Abgr32, width + 2 * kPadX, size + 2 * kPadY))
        return plate.picture;
    Surface& picture = plate.picture;
    const int32_t w = picture.width(), h = picture.height();
    // The interior is filled one pixel in from the border. The four one-pixel edges then follow:
    // the top and bottom rows span the full width, and the sides run between them. With w=100 and
    // h=20 these are rows 0 and 19, and columns 0 and 99 over rows 1 to 18.
    fillRectWithOpacity(picture, kPlateColour, 1, 1, w - 2, h - 2, kPlateOpacity);
    for (const auto& [x, y, ew, eh] : {std::array{0, 0, w, 1}, std::array{0, h - 1, w, 1},
                                       std::array{0, 1, 1, h - 2}, std::array{w - 1, 1, 1, h - 2}})
        fillRectWithOpacity(picture, kEdgeColour, x, y, ew, eh, kEdgeOpacity);
    writer_->colour = colour;
    writer_->left = writer_->penX = kPadX;
    writer_->top = writer_->penY = kPadY;
    writer_->right = w;
    writer_->bottom = h;
    forEachCharacter(text,
                     [&](uint32_t code) { writer_->drawCharacter(picture, code, Wrap::Off); });
    return picture;
}

const Surface& FrameOverlay::noticePlate() {
    return plate(notice_, noticeText_, kNoticeTextSize, kNoticeColour);
}

const Surface* FrameOverlay::markPlate(Mark mark) {
    if (mark == Mark::None) return nullptr;
    return &plate(mark_, mark == Mark::Skip ? kSkipMark : kAutoMark, kMarkTextSize, kMarkColour);
}

const Surface& FrameOverlay::errorPlate(int32_t frameWidth) {
    // The cache is keyed on the error serial and the frame width, so a window resize redraws the
    // band.
    if (errorPlateSerial_ == errorSerial_ && errorPicture_.width() == frameWidth)
        return errorPicture_;
    errorPlateSerial_ = errorSerial_;
    if (!writer_) writer_ = std::make_unique<TextWriter>(fonts_, glyphs_, ScreenSize{});
    if (writer_->size() != kErrorTextSize) writer_->setFont(kErrorTextSize, 0);
    // With 3 lines the band is 3*(kErrorTextSize+2)+2*kPadY pixels high.
    const int32_t lineHeight = kErrorTextSize + 2;
    const auto count = static_cast<int32_t>(errorLines_.size());
    if (!errorPicture_.create(PixelFormat::Abgr32, frameWidth, count * lineHeight + 2 * kPadY))
        return errorPicture_;
    Surface& picture = errorPicture_;
    const int32_t w = picture.width(), h = picture.height();
    // The band spans the whole width beneath a one-pixel top edge, with no side edges.
    fillRectWithOpacity(picture, kPlateColour, 0, 1, w, h - 1, kPlateOpacity);
    fillRectWithOpacity(picture, kEdgeColour, 0, 0, w, 1, kEdgeOpacity);
    writer_->colour = kErrorColour;
    writer_->right = w - kPadX;
    writer_->bottom = h;
    for (int32_t i = 0; i < count; ++i) {
        writer_->left = writer_->penX = kPadX;
        writer_->top = writer_->penY = kPadY + i * lineHeight;
        // A line longer than the band is cut at its edge.
        forEachCharacter(errorLines_[static_cast<size_t>(i)], [&](uint32_t code) {
            if (writer_->penX + writer_->advance(code) <= w - kPadX)
                writer_->drawCharacter(picture, code, Wrap::Off);
            else
                writer_->penX = w;
        });
    }
    return picture;
}

void FrameOverlay::addRects(const Look& look, int32_t frameWidth, int32_t frameHeight,
                            std::vector<platform::FrameRect>& out) {
    // The rectangles follow the same placement as draw, so the areas presented are exactly those
    // that draw covers.
    if (look.errors != 0) {
        const Surface& p = errorPlate(frameWidth);
        out.push_back({0, frameHeight - p.height(), p.width(), p.height()});
    }
    if (look.notice != 0) {
        const Surface& p = noticePlate();
        out.push_back({frameWidth - kMargin - p.width(), kMargin, p.width(), p.height()});
    }
    if (const Surface* p = markPlate(look.mark))
        out.push_back({kMargin, kMargin, p->width(), p->height()});
}

// The plates are copied in the order errors, notice, mark, so a later plate lies over an earlier
// one wherever they meet.
void FrameOverlay::draw(Surface& frame, const Look& look) {
    if (look.errors != 0) {
        const Surface& p = errorPlate(frame.width());
        copy(frame, p, 0, frame.height() - p.height());
    }
    if (look.notice != 0) {
        const Surface& p = noticePlate();
        copy(frame, p, frame.width() - kMargin - p.width(), kMargin);
    }
    if (const Surface* p = markPlate(look.mark)) copy(frame, *p, kMargin, kMargin);
}

} // namespace velmira
