#include "ui/choice_menu.h"

#include <algorithm>
#include <optional>
#include <string>

#include "graphics/blitter.h"
#include "graphics/transitions.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/preferences.h"
#include "resource/text_lines.h"
#include "resource/trace.h"
#include "script/message_sink.h"
#include "script/script_state.h"
#include "text/message_window.h"
#include "ui/actions.h"
#include "ui/button_set.h"

namespace velmira {

int32_t ChoiceMenu::textX(size_t bytes) {
    // Signed, halved by an arithmetic shift: long texts start left of the list. Texts of
    // any length stay in range (a choice line is at most a script line).
    const int64_t width = int64_t{13} * static_cast<int64_t>(std::min<size_t>(bytes, 1u << 24));
    return static_cast<int32_t>((kListWidth - width) >> 1);
}

ChoiceMenu::ChoiceMenu(ScreenHost& host, SystemActionServer& actions, const ArchiveIndex& archives,
                       const MessageWindow& window, ScriptState& script, MessageSink& page,
                       platform::FontEngine& writerFonts, GlyphRenderer& writerGlyphs,
                       const UserPreferences& preferences, EngineObserver& observer)
    : host_(host), actions_(actions), archives_(archives), window_(window), script_(script),
      page_(page), preferences_(preferences), observer_(observer),
      writer_(writerFonts, writerGlyphs, host.frames().size) {
    writer_.setFont(kTextSize, kTextGap);
}

void ChoiceMenu::clear() {
    host_.buttons().choice.clear();
    textLayer_.reset();
    map_.clear();
    placed_.clear();
    mapMode_ = false;
    mapMissing_ = false;
}

bool ChoiceMenu::begin(std::string_view layout) {
    clear();
    if (layout.empty()) return true;
    // A map file that cannot be read leaves text mode on: the block's lines become text
    // choices showing their icon's name.
    mapMode_ = map_.load(archives_, layout);
    mapMissing_ = !mapMode_;
    return mapMode_;
}

bool ChoiceMenu::condition(std::string_view expression) {
    return expression.empty() || script_.flags().evaluate(expression) != 0;
}

bool ChoiceMenu::add(int number, std::string_view line) {
    TokenList tokens;
    tokens.split(line);
    if (mapMissing_) {
        // Still a map line: its second word is a place, not a condition (read as one, an
        // undefined name would hide every choice and leave the player no way on).
        if (!condition(tokens.token(2))) return true;
        return addText(number, tokens.token(0));
    }
    if (!mapMode_) {
        if (!condition(tokens.token(1))) return true;
        return addText(number, tokens.token(0));
    }
    if (!condition(tokens.token(2))) return true;
    const bool enabled = condition(tokens.token(3));
    return addMapChoice(number, tokens.token(0), tokens.token(1), enabled);
}

bool ChoiceMenu::addText(int number, std::string_view text) {
    // The row is taken and the text shown even when the button's picture is missing (the
    // choice can then not be clicked): the rows below stay where the game put them.
    const int32_t row = static_cast<int32_t>(placed_.size());
    placed_.push_back({number, std::string(text), {}, true});
    return host_.buttons().choice.add(archives_, kItemFrames, number, kItemImage, kListOrigin.x,
                                      kListOrigin.y + kItemPitch * row);
}

bool ChoiceMenu::addMapChoice(int number, std::string_view iconName, std::string_view placeName,
                              bool enabled) {
    const MapIcon* icon = map_.icon(iconName);
    const MapPlace* place = map_.place(placeName);
    if (!icon || !place) return false;
    ButtonSet& set = host_.buttons().choice;
    const bool added =
        place->hoverImage.empty()
            ? set.add(archives_, icon->frames, number, icon->image, place->x, place->y)
            : set.addWithOverlay(archives_, icon->frames, number, icon->image, place->x, place->y,
                                 place->hoverImage, place->hoverX, place->hoverY);
    if (!added) return false;
    set.enable(number, enabled);
    placed_.push_back({number, std::string(iconName), std::string(placeName), enabled});
    return true;
}

void ChoiceMenu::drawTexts() {
    textLayer_.reset();
    if (mapMode_ || placed_.empty()) return;
    // One row of the list per text choice: the layer holds every text placed.
    if (!textLayer_.create(PixelFormat::Abgr32, kListWidth,
                           kItemPitch * static_cast<int32_t>(placed_.size())))
        return;
    writer_.colour = Rgb{255, 255, 255};
    for (size_t row = 0; row < placed_.size(); ++row) {
        const std::string& text = placed_[row].text;
        writer_.penX = textX(text.size());
        writer_.penY = kItemPitch * static_cast<int32_t>(row) + kTextTop;
        writer_.drawString(textLayer_, std::string_view(text), Wrap::Off);
    }
}

void ChoiceMenu::drawOver(Surface& front, const FrameLook& look, bool boxVisible,
                          const platform::FrameRect* clip) const {
    host_.buttons().draw(front, look.mouse, look.leftDown, boxVisible, clip);
    if (textLayer_.empty()) return;
    if (clip)
        copyRectWithin(front, textLayer_, kListOrigin.x, kListOrigin.y, textLayer_.width(),
                       textLayer_.height(), 0, 0, *clip);
    else
        copy(front, textLayer_, kListOrigin.x, kListOrigin.y);
}

void ChoiceMenu::showFrame() {
    const bool boxVisible = !host_.skipping() && !host_.autoMode();
    const FrameLook look{-1, host_.mouse(), host_.leftDown(), boxVisible ? 1 : 0};
    if (!gate_.needed(host_, look)) return;
    // The message window stays under a list of texts; a map covers it.
    const MessageWindow* window = mapMode_ ? nullptr : &window_;
    // Over a moving scene, with the same look and nobody else drawing since the last
    // frame, the menu is drawn again only where the scene moved.
    bool sceneUpdated = false;
    if (gate_.onlyCellOrSceneChanged(host_, look)) {
        FrameBuffers& frames = host_.frames();
        const uint64_t shown = frames.frontVersion;
        if (restoreMovedUnderWindow(host_, window, moved_, sceneUpdated,
                                    [&](Surface& front, const platform::FrameRect& area) {
                                        drawOver(front, look, boxVisible, &area);
                                    })) {
            frames.frontChanged();
            host_.presentRects(shown, moved_);
            gate_.drawn(host_, look);
            return;
        }
    }
    if (!sceneUpdated) host_.transitions().updateScene();
    paintFront(host_, [&](Surface& front) {
        if (window) window->draw(front, false, host_.clock().now());
        drawOver(front, look, boxVisible, nullptr);
    });
    gate_.drawn(host_, look);
}

int32_t ChoiceMenu::choiceAtMouse() {
    // As if the left button went down and up where the mouse is: the box buttons come
    // first, and only a choice counts.
    ButtonSets& buttons = host_.buttons();
    const Point mouse = host_.mouse();
    if (buttons.press(mouse) != ButtonSets::Source::Choice) {
        buttons.cancelPress();
        return 0;
    }
    const ButtonSets::Released released = buttons.release(mouse);
    return released.source == ButtonSets::Source::Choice ? released.id : 0;
}

namespace {

// A screen point on choice `id`'s button where a click takes it: its centre when that
// pixel is solid, else the first solid pixel of its picture, row by row.
void clickPoint(const ButtonSet& set, int32_t id, int32_t& x, int32_t& y) {
    for (int32_t i = 0; i < set.count(); ++i) {
        const Button& button = set.button(i);
        if (button.id != id || button.disabled) continue;
        const Point centre = button.centre();
        if (button.hitTest(centre)) {
            x = centre.x;
            y = centre.y;
            return;
        }
        for (int32_t row = 0; row < button.frameHeight(); ++row) {
            for (int32_t column = 0; column < button.width(); ++column) {
                if (button.hitTest({button.x + column, button.y + row})) {
                    x = button.x + column;
                    y = button.y + row;
                    return;
                }
            }
        }
    }
}

} // namespace

void ChoiceMenu::traceUnclickable(std::span<const OfferedChoice> offered) const {
    // Said when the menu opens rather than when its line ends, which may be never: a
    // player (or a test) facing it wants to know why nothing can be clicked.
    const Trace& trace = archives_.trace();
    if (!trace.enabled() || mapMode_) return;
    std::string choices;
    for (const OfferedChoice& choice : offered) {
        if (choice.x >= 0) continue;
        choices += choices.empty() ? "" : ", ";
        choices += std::to_string(choice.number) + " " + std::string(choice.text);
    }
    if (choices.empty()) return;
    MemberStamp stamp;
    const std::string picture = std::string("picture \"img\\") + kItemImage + "\"";
    const std::string why = archives_.stamp("img", kItemImage, stamp)
                                ? picture + " cannot be used"
                                : picture + " not in any archive";
    std::string line = script_.runningLineName();
    line += line.empty() ? "" : ": ";
    trace.write(line + "choice menu cannot be clicked: " + why + " (choices " + choices + ")");
}

void ChoiceMenu::focusChoice(int32_t number) {
    // Its place in the menu, as the menu was read out when it opened, and its words.
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& p = placed_[i];
        if (p.number != number) continue;
        observer_.focusMoved(std::to_string(i + 1) + " " +
                             platform::sjisToUtf8(p.place.empty() ? p.text : p.place));
        return;
    }
}

int ChoiceMenu::run() {
    const bool wasSkipping = host_.skipping();
    const bool systemMode = script_.scriptMode() == ScriptMode::System;
    // The box layout; a window already in it keeps the question it shows (a change of
    // display mode clears the window).
    if (!systemMode && script_.scriptMode() != ScriptMode::Adv) {
        script_.setScriptMode(ScriptMode::Adv);
        page_.setDisplayMode(ScriptMode::Adv);
    }
    drawTexts();

    std::vector<OfferedChoice> offered;
    offered.reserve(placed_.size());
    for (const Placed& p : placed_) {
        OfferedChoice choice{p.number, p.text, p.place, p.enabled};
        if (p.enabled) clickPoint(host_.buttons().choice, p.number, choice.x, choice.y);
        offered.push_back(choice);
    }
    // What failed while the menu was made (a condition's variable, a button's picture) is
    // told before the menu waits, not once it closes.
    script_.traceReasonsSoFar();
    traceUnclickable(offered);
    observer_.choiceShown(offered);

    ButtonSets& buttons = host_.buttons();
    const ButtonArming arming =
        systemMode ? ButtonArming::ChoiceMenuSystemMode : ButtonArming::ChoiceMenu;
    buttons.arm(arming);
    host_.clearPendingAction();
    gate_.reset();
    int32_t chosen = 0;
    // The menu changes only with the player's input, unless the scene behind it moves.
    NextDue due = NextDue::nextTurn(host_.clock().now());
    while (host_.pumpAndPollInput(InputContext::ChoiceMenu, due)) {
        due = NextDue::nextTurn(host_.clock().now());
        const int32_t action = host_.pendingAction();
        if (action == kActionNone) {
            showFrame();
            due = NextDue(host_.clock().now());
            if (!host_.transitions().sceneSettled()) due.everyTurn();
            continue;
        }
        if (action == kActionOk) {
            // A click on a choice comes with its number; Enter takes the one under the mouse.
            int32_t number = host_.pendingIndex();
            host_.clearPendingAction();
            if (number < 1) number = choiceAtMouse();
            if (number > 0) {
                chosen = number;
                break;
            }
        } else {
            // The arrows move the mouse cursor to the next choice that way.
            std::optional<Point> moved;
            host_.setPendingAction(
                buttons.choice.navigate(action, host_.mouse(), [&](Point target) {
                    host_.moveMouse(target);
                    moved = target;
                }));
            if (moved) focusChoice(buttons.choice.hit(*moved));
            if (actions_.serve(InputContext::ChoiceMenu)) break;
        }
        host_.clearPendingAction();
        buttons.arm(arming);
        gate_.reset();
    }

    clear();
    // The choices no longer take the mouse; the next frame drawn shows the scene again.
    buttons.arm(ButtonArming::None);
    host_.clearPendingAction();
    if (wasSkipping && !preferences_.stopSkipAfterChoice) host_.setSkipMode();
    observer_.choiceChosen(chosen);
    return chosen;
}

} // namespace velmira
