// Image control.
#include "ui/Image.h"

namespace ui {

bool Image::lookChanged() {
    bool any = Control::lookChanged();
    any |= changed(shownGeneration_, Picture.generation());
    return any;
}

void Image::adjustSize() {
    if (AutoSize && !Picture.empty()) {
        Width = Picture.width();
        Height = Picture.height();
    }
}

} // namespace ui
