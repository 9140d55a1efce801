// Rectangle arithmetic.
#include "ui/Types.h"

#include <algorithm>

namespace ui {

Rect Rect::intersect(const Rect& o) const {
    Rect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    if (r.empty())
        return {};
    return r;
}

} // namespace ui
