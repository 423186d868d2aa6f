// The message window: the box picture, a text layer into which characters are composited
// as they are revealed, the animated wait icon, three fonts and the layout of the message
// now shown. The page display drives it: setText, historyText, setName, then reveal and
// draw every frame until reveal answers false, then draw with the wait icon until the
// page advances; clearPage between pages.
//
// Two layouts: the bottom box (a box picture drawn at (0, 400) of the 800 x 600 screen,
// each message replacing the last, the speaker's name centred on the name plate) and the
// full-screen novel layout (an 800 x 600 layer at (0, 0), messages accumulating until the
// page is cleared, the name written inline before a "「" that the text closes with "」").
//
// The markup of the text is in text/message_markup.h. An ordinary character costs
// 16 >> speed step time units (step 2 at the start of each message, 0 while no-wait is
// on); the page display turns milliseconds into units.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pixel.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "resource/archive.h"
#include "text/glyph_renderer.h"
#include "text/speaker_colours.h"

namespace velmira {

class ArchiveIndex;
struct UserPreferences;

struct LayoutRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline constexpr LayoutRect kBottomBoxRect{80, 70, 640, 180};
inline constexpr LayoutRect kNovelRect{80, 0, 720, 730};

class MessageWindow {
  public:
    // The box's pictures: the prompt shown while a page waits, the box when the story
    // progress is 0 (the clock box is built from the others below when it is 1-3, the
    // box without a clock used beyond).
    static constexpr char kPromptImage[] = "sys_box_prompt.png";
    static constexpr char kBoxImage[] = "sys_box_normal.png";
    static constexpr char kNoClockBoxImage[] = "sys_box_noclock.png";
    static constexpr char kClockBoxImage[] = "sys_box_base.png";
    static constexpr char kHourHandImage[] = "sys_box_clock_a.png";
    static constexpr char kMinuteHandImage[] = "sys_box_clock_b.png";
    static constexpr int32_t kCharacterSize = 24;
    static constexpr int32_t kLineHeight = 40;

    // The three fonts come from `fonts` ("ＭＳ Ｐゴシック" 24/400, "ＭＳ Ｐ明朝" 24/700,
    // "ＭＳ ゴシック" 24/400); a face that cannot be made draws nothing, but its
    // characters still take their place on the line. Pictures come
    // from `archives` ("img\..."); the font, shadow and text colour preferences are read
    // at each use. variables: the script variables the clock box reads ("シナリオ進行",
    // "Ｍフラグ合計", "Ｌフラグ合計"); without a lookup they read 0.
    MessageWindow(platform::FontEngine& fonts, GlyphRenderer& renderer,
                  const ArchiveIndex& archives, const UserPreferences& preferences,
                  std::function<int32_t(std::string_view name)> variables = {});
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // The game's speaker table; empty until its owner loads it from the configuration.
    SpeakerColours& speakerColours() { return speakerColours_; }

    // On every change of display mode: novel (modes 1 and 2) or bottom box. Loads the
    // wait icon, makes the novel layer or builds the box picture.
    void switchLayout(bool novel);
    // Between pages: empties the text layer; display mode 1 ("novel") takes the novel
    // rectangle and darkens the whole layer (black at opacity 127), every other mode the
    // bottom-box rectangle. The pen goes to the rectangle's top-left.
    void clearPage(int32_t displayMode);
    // Tokenises a message (replacing the tokens of the last one).
    void setText(std::string_view message);
    // The tokens as the history keeps them: markup and ruby text dropped, "/" as "\n".
    std::string historyText() const;
    // Starts a message: the speaker's colour; the name on the plate (bottom box) or inline
    // with "「" (novel); resets the reveal state.
    void setName(std::string_view name, bool novel);
    // Lays out the tokens the budget (time units since the message started) pays for;
    // a budget below 0 lays out everything. True while more is to come. Ruby text waits
    // for the end of its base: the next ordinary character, a line break, or the end of
    // the message (ruby at the very end still goes over its base).
    bool reveal(int32_t budget);
    // The time units the tokens laid out so far cost: a budget above it lays out more.
    int64_t timeUsed() const { return timeUsed_; }
    // Counts the tokens reveal has laid out in this window's life: when it did not move
    // since the last frame, typing shows nothing new.
    uint64_t tokensRevealed() const { return tokensRevealed_; }
    // Draws the text layer onto the frame at the window position and, with the wait icon,
    // its cell for nowMs at the pen (as drawWaitIcon does).
    void draw(Surface& frame, bool withWaitIcon, uint32_t nowMs) const;
    // The part of the text layer drawn since the last call, on the frame (the window
    // position added, not clipped to the frame; empty when nothing was drawn): false when
    // more than characters changed since (a new page, a name, a layout) and the whole
    // window must be drawn again.
    bool takeChangedRect(LayoutRect& changed);
    // Draws the text layer's part inside `area` (frame coordinates) over the frame as draw
    // does there, and nothing outside it.
    void drawRect(Surface& frame, const LayoutRect& area) const;
    // The wait icon's cell for nowMs at the pen, over what the frame holds there.
    void drawWaitIcon(Surface& frame, uint32_t nowMs) const;
    // Where drawWaitIcon draws on the frame (not clipped to it).
    LayoutRect waitIconRect() const;

    // What tests and the history writer observe.
    const Surface& textLayer() const { return textLayer_; }
    const Image& boxImage() const { return boxImage_; }
    const std::vector<uint32_t>& tokens() const { return tokens_; }
    int32_t penX() const { return penX_; }
    int32_t penY() const { return penY_; }
    int32_t windowX() const { return windowX_; }
    int32_t windowY() const { return windowY_; }
    Rgb textColour() const { return textColour_; }
    const LayoutRect& layoutRect() const { return rect_; }
    // The lowest y the characters of a line may reach and still be seen: the bottom of the
    // box's text rectangle, or of the page in the novel layout (whose rectangle, which
    // only sets where lines wrap, runs below it). A line at the pen fits when
    // penY() + kCharacterSize is at most this.
    int32_t textBottom() const;
    // The wait icon's cell for a time: (nowMs >> 7) & 7.
    static int32_t waitIconCell(uint32_t nowMs) { return static_cast<int32_t>((nowMs >> 7) & 7); }
    // The time at which the cell after nowMs's begins (each is shown for 128 ms).
    static uint32_t nextWaitIconCellAt(uint32_t nowMs) { return (nowMs | 127u) + 1; }

  private:
    struct Advance {
        int32_t x = 0, y = 0;
    };
    platform::Font* fontFor(uint32_t code) const;
    // Renders `code` into the renderer and answers its advance. A glyph that cannot be
    // rendered answers false and the advance of the character in a fixed-pitch font
    // (a full cell for a double-byte character, half for one byte, times the scale).
    bool renderGlyph(platform::Font* font, uint32_t code, double scale, Advance& advance);
    // Composites the rendered glyph at (x, y) in the text colour, after the black shadow
    // one pixel down and right when the shadow preference is on.
    void compositeGlyph(int32_t x, int32_t y);
    Advance drawGlyph(platform::Font* font, uint32_t code, double scale, int32_t x, int32_t y);
    void newLine();
    // Places one character at the pen, wrapping the line first where it must, and, while
    // emphasis is on, its dot above it.
    void layOutCharacter(uint32_t code);
    // The ruby base starts at the pen: the ruby line's left end there, its top half a
    // character above the pen's line.
    void moveRubyToPen();
    void layOutRuby();
    void buildBoxImage();
    // Loads one of the clock box's pictures unless `kept` holds that member as the
    // archives have it now (then true: nothing was read). A picture that could not be
    // read is tried again at each use, with its trace line each time.
    bool keepPicture(Image& kept, MemberStamp& stamp, const char* name);
    int32_t variable(std::string_view name) const;

    platform::FontEngine& fontEngine_;
    GlyphRenderer& renderer_;
    const ArchiveIndex& archives_;
    const UserPreferences& preferences_;
    std::function<int32_t(std::string_view)> variables_;
    SpeakerColours speakerColours_;

    std::unique_ptr<platform::Font> gothic_;      // proportional Gothic 24/400
    std::unique_ptr<platform::Font> mincho_;      // proportional Mincho 24/700
    std::unique_ptr<platform::Font> fixedGothic_; // fixed Gothic 24/400

    Image boxImage_;
    // The clock box's pictures as last read, and what the box on boxImage_ was built
    // from: it is built again only when the clock's variables or a picture changed.
    struct ClockBox {
        Image base, face, hourHand, minuteHand;
        MemberStamp stamps[4];
        int32_t progress = 0, mTotal = 0, lTotal = 0;
        bool built = false; // boxImage_ holds the box built from all of the above
    };
    ClockBox clock_;
    OwnedSurface textLayer_;
    // What was drawn on the text layer since takeChangedRect last looked: the box of the
    // glyphs (layer coordinates, clipped to it), or everything.
    LayoutRect changed_;
    bool changedWhole_ = true;
    Image waitIcon_;
    std::vector<uint32_t> tokens_;
    LayoutRect rect_ = kBottomBoxRect;
    Rgb textColour_{255, 255, 255};
    int32_t windowX_ = 0, windowY_ = 400;
    int32_t penX_ = 0, penY_ = 0;

    // Reveal state of the current message, reset by setName.
    size_t nextToken_ = 0;
    int64_t timeUsed_ = 0; // time units; int64 so that endless pauses cannot wrap
    uint64_t tokensRevealed_ = 0;
    int32_t speedStep_ = 2;
    int32_t rubyX_ = 0, rubyY_ = 0; // left end of the ruby base, top of the ruby line
    bool lastClass_ = false;
    bool rubyPinned_ = false;
    bool inRubyText_ = false;
    bool noWait_ = false;
    bool emphasis_ = false;
    // Ruby characters read but not yet placed; they wait for the end of their base. Kept
    // across reveal calls (a pause inside ruby text must not lose them); the capacity is
    // kept from message to message.
    std::vector<uint32_t> pendingRuby_;
};

} // namespace velmira
