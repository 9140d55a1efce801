// Canvas of a form: bitmaps drawn straight onto the window.
#include "ui/Canvas.h"

#include <algorithm>

#include "ui/Backend.h"
#include "ui/Form.h"

namespace ui {

void Canvas::draw(int x, int y, const Bitmap& bitmap) {
    form_.window().drawBitmap(x, y, bitmap, {0, 0, bitmap.width(), bitmap.height()});
    form_.redrawFocusMark(bounds(x, y, bitmap.width(), bitmap.height()));
}

void Canvas::copyRect(const Rect& destRect, const Bitmap& src, const Rect& srcRect) {
    Rect from = bounds(srcRect.Left, srcRect.Top, std::min(destRect.width(), srcRect.width()),
                       std::min(destRect.height(), srcRect.height()));
    form_.window().drawBitmap(destRect.Left, destRect.Top, src, from);
    form_.redrawFocusMark(bounds(destRect.Left, destRect.Top, from.width(), from.height()));
}

} // namespace ui
