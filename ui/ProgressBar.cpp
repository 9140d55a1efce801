// Progress bar control.
#include "ui/ProgressBar.h"

#include <algorithm>

#include "ui/Painter.h"

namespace ui {

void ProgressBar::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.sunkenBox(r, clBtnFace);
    p.fillRect(bounds(r.Left + 1, r.Top + 1, filledWidth(r.width() - 2), r.height() - 2), clHighlight);
}

bool ProgressBar::lookChanged() {
    bool any = Control::lookChanged();
    // A new position that fills no more or less of the bar paints nothing.
    any |= changed(shownFill_, filledWidth(1000));
    return any;
}

int ProgressBar::filledWidth(int inner) const {
    if (Max <= Min || inner <= 0)
        return 0;
    long long pos = std::clamp(Position, Min, Max) - Min;
    return int(pos * inner / (long long)(Max - Min));
}

} // namespace ui
