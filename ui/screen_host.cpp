#include "ui/screen_host.h"

#include "graphics/transitions.h"

namespace velmira {

bool RedrawGate::needed(ScreenHost& host, const FrameLook& look) const {
    return !drawn_ || look != look_ || host.frames().frontVersion != frontVersion_ ||
           !host.transitions().sceneSettled();
}

bool RedrawGate::onlyCellChanged(ScreenHost& host, const FrameLook& look) const {
    FrameLook sameCell = look;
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

} // namespace velmira
