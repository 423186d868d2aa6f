/*
 * Decides when a waiting screen must draw a new frame, and puts back parts of the front buffer
 * where the scene behind a screen moved. RedrawGate compares each new look with the one stored by
 * drawn(), along with the front buffer's version and whether the scene has settled, so drawn()
 * must follow every frame drawn. restoreMovedUnderWindow has the transitions update the scene and
 * list the rectangles that moved, then hands each to restoreUnderWindow, which copies the scene
 * there and draws the window's part and the screen's pieces over it.
 */
#include "ui/screen_host.h"

#include "graphics/blitter.h"
#include "graphics/transitions.h"
#include "text/message_window.h"

namespace velmira {

bool RedrawGate::needed(ScreenHost& host, const FrameLook& look) const {
    return !drawn_ || look != look_ || host.frames().frontVersion != frontVersion_ ||
           !host.transitions().sceneSettled();
}

bool RedrawGate::onlyCellChanged(ScreenHost& host, const FrameLook& look) const {
    FrameLook sameCell = look;
    // The cell is taken from the last look so the comparison checks everything else: a look
    // differing only in cell 3 against 2 still counts as the same.
    sameCell.cell = look_.cell;
    return drawn_ && sameCell == look_ && host.frames().frontVersion == frontVersion_ &&
           host.transitions().sceneSettled();
}

bool RedrawGate::onlyCellOrSceneChanged(ScreenHost& host, const FrameLook& look) const {
    FrameLook sameCell = look;
    sameCell.cell = look_.cell;
    return drawn_ && sameCell == look_ && host.frames().frontVersion == frontVersion_;
}

void RedrawGate::drawn(ScreenHost& host, const FrameLook& look) {
    drawn_ = true;
    look_ = look;
    frontVersion_ = host.frames().frontVersion;
}

bool restoreMovedUnderWindow(ScreenHost& host, const MessageWindow* window,
                             std::vector<platform::FrameRect>& moved, bool& sceneUpdated,
                             const DrawWithin& over) {
    FrameBuffers& frames = host.frames();
    const Surface& front = frames.front;
    const Surface& scene = frames.scene;
    // Rectangles can be copied straight across only between same-size Bgr24 buffers; otherwise
    // false asks for a whole frame, and sceneUpdated is left as the caller had it.
    if (scene.format() != PixelFormat::Bgr24 || front.format() != PixelFormat::Bgr24 ||
        scene.width() != front.width() || scene.height() != front.height())
        return false;
    moved.clear();
    sceneUpdated = true;
    if (!host.transitions().updateSceneUnder(moved)) return false;
    // Each rectangle is put back and drawn over in turn, so that where two overlap the
    // window's part and the pieces are drawn once over the scene, as a whole frame has them.
    for (const platform::FrameRect& area : moved)
        restoreUnderWindow(host, window, area, over);
    return true;
}

void restoreUnderWindow(ScreenHost& host, const MessageWindow* window,
                        const platform::FrameRect& area, const DrawWithin& over) {
    FrameBuffers& frames = host.frames();
    // The scene goes down first because the window's part and the pieces are drawn over it; in the
    // other order the copy would wipe them out.
    copyRect(frames.front, frames.scene, area.x, area.y, area.width, area.height, area.x, area.y);
    if (window)
        window->drawRect(frames.front, {area.x, area.y, area.x + area.width, area.y + area.height});
    if (over) over(frames.front, area);
}

} // namespace velmira
