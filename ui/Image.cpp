// Image control.
#include "ui/Image.h"

#include <algorithm>

#include "ui/Painter.h"

namespace ui {

bool Image::lookChanged() {
    bool any = Control::lookChanged();
    any |= changed(shownGeneration_, Picture.generation());
    return any;
}

void Image::paint(Painter& p) const {
    if (Picture.empty())
        return;
    Rect r = BoundsRect();
    p.drawBitmap(r.Left, r.Top, Picture,
                 {0, 0, std::min(r.width(), Picture.width()), std::min(r.height(), Picture.height())});
}

void Image::adjustSize() {
    if (AutoSize && !Picture.empty()) {
        Width = Picture.width();
        Height = Picture.height();
    }
}

} // namespace ui
