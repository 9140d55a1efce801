// Rectangle arithmetic.
#include "ui/Types.h"

#include <algorithm>
#include <cmath>

namespace ui {

Rect Rect::intersect(const Rect& o) const {
    Rect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    if (r.empty())
        return {};
    return r;
}

int ScaleFactor::px(int units) const { return static_cast<int>(std::floor(units * factor + 0.5)); }

int ScaleFactor::units(int pixel) const {
    // px(u) <= pixel < px(u + 1) holds exactly for u < (pixel + 0.5) / factor <= u + 1.
    return static_cast<int>(std::ceil((pixel + 0.5) / factor)) - 1;
}

Rect ScaleFactor::unitsCovering(const Rect& pixels) const {
    if (pixels.empty())
        return {};
    return {units(pixels.Left), units(pixels.Top), units(pixels.Right - 1) + 1, units(pixels.Bottom - 1) + 1};
}

int ScaleFactor::size(int units) const { return std::max(1, px(units)); }

} // namespace ui
