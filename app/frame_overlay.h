// What the window shows over the frame, and only there:
//
//   a notice (ui/notices.h: a quick save done, a save that failed...) for 1.5 s in the top
//   right corner, 8 pixels from the edges: its text in 18-pixel white characters on a dark
//   plate with a gold edge;
//   while skip mode or auto mode is on, "SKIP" or "AUTO" in 16-pixel gold characters on the
//   same plate in the top left corner, so that the player sees the mode end (a skip that
//   stopped at unread text, the first input after auto mode);
//   in an author's run (velmira --dev) only, once a script line failed, a band across the
//   bottom of the frame with the last three error lines of the trace, oldest first, in
//   14-pixel characters on the dark plate (ui/report_lines.h says which lines are errors).
//
// The screen draws it when it presents, over a copy of the front buffer (app/screen.h):
// no thumbnail, save or transition's captured frame ever holds it, and the frames the
// engine composes stay the same with or without it. The pump wakes for the notice's end
// (EventPump), and its turn handler lets the screen show a change of the overlay that no
// frame brought (Screen::refreshOverlay).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input_state.h"
#include "graphics/surface.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "text/glyph_renderer.h"
#include "text/text_writer.h"
#include "ui/notices.h"

namespace velmira {

class FrameOverlay final : public Notices {
  public:
    static constexpr uint32_t kNoticeMs = 1500;
    static constexpr int32_t kMargin = 8; // from the window's edges
    static constexpr int32_t kNoticeTextSize = 18;
    static constexpr int32_t kMarkTextSize = 16;
    static constexpr int32_t kPadX = 10, kPadY = 5; // the plate around its text
    static constexpr char kSkipMark[] = "SKIP";
    static constexpr char kAutoMark[] = "AUTO";
    static constexpr int32_t kErrorTextSize = 14;
    static constexpr size_t kErrorLines = 3;

    enum class Mark : uint8_t { None, Skip, Auto };
    // What the overlay shows at a moment: the notice (its serial number, 0 none) and the
    // mark.
    struct Look {
        uint32_t notice = 0;
        Mark mark = Mark::None;
        uint32_t errors = 0; // the error band's serial number, 0 none
        bool empty() const { return notice == 0 && mark == Mark::None && errors == 0; }
        friend bool operator==(const Look&, const Look&) = default;
    };

    // The fonts make the overlay's writers when it first draws, once the game's own fonts
    // are in place. errorBand: the band of error lines is shown (an author's run).
    FrameOverlay(platform::Clock& clock, platform::FontEngine& fonts, bool errorBand = false);
    ~FrameOverlay() override;

    // Notices
    void post(std::string_view text) override;
    // A line of the trace (Shift-JIS): an error line goes to the band (its first line of
    // text), pushing out the oldest of three. Nothing without the band.
    void traced(std::string_view text);
    // Empties the band (an author's reload: the lines were about the files read before).
    void clearErrors();

    // The look at `now` while the play mode is `mode`.
    Look lookAt(uint32_t now, PlayMode mode) const;
    // When the overlay next changes by itself (the notice's end); none while it cannot.
    std::optional<uint32_t> nextChange(uint32_t now) const;
    // The rectangles the look covers on a frame of that size, appended to out.
    void addRects(const Look& look, int32_t frameWidth, int32_t frameHeight,
                  std::vector<platform::FrameRect>& out);
    // Draws the look over a frame (Bgr24).
    void draw(Surface& frame, const Look& look);

    // The notice's text (Shift-JIS), what tests read.
    const std::string& noticeText() const { return noticeText_; }
    // The band's lines (Shift-JIS), oldest first.
    const std::vector<std::string>& errorLines() const { return errorLines_; }

  private:
    // A plate: its text in the writer's font and colour on the dark plate; remade when the
    // text changes.
    struct Plate {
        std::string text;
        OwnedSurface picture;
    };
    const Surface& plate(Plate& plate, std::string_view text, int32_t size, Rgb colour);
    const Surface& noticePlate();
    const Surface* markPlate(Mark mark);
    // The band, frameWidth pixels wide; remade when its lines or the width change.
    const Surface& errorPlate(int32_t frameWidth);

    platform::Clock& clock_;
    platform::FontEngine& fonts_;
    GlyphRenderer glyphs_;
    std::unique_ptr<TextWriter> writer_; // made at the first drawing

    std::string noticeText_;
    uint32_t noticeSerial_ = 0;
    uint32_t noticeEnd_ = 0;
    Plate notice_, mark_;
    const bool errorBand_;
    std::vector<std::string> errorLines_;
    uint32_t errorSerial_ = 0;
    uint32_t errorPlateSerial_ = 0;
    OwnedSurface errorPicture_;
};

} // namespace velmira
