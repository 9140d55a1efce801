// Progress bar control.
#include "ui/ProgressBar.h"

#include <algorithm>

namespace ui {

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
