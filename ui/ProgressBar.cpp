// Progress bar control.
#include "ui/ProgressBar.h"

#include <algorithm>

namespace ui {

std::string ProgressBar::paintKey() const {
    return Control::paintKey() + "|" + std::to_string(filledWidth(1000));
}

int ProgressBar::filledWidth(int inner) const {
    if (Max <= Min || inner <= 0)
        return 0;
    long long pos = std::clamp(Position, Min, Max) - Min;
    return int(pos * inner / (long long)(Max - Min));
}

} // namespace ui
