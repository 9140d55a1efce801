// Image control.
#include "ui/Image.h"

namespace ui {

std::string Image::paintKey() const {
    return Control::paintKey() + "|" + std::to_string(Picture.generation());
}

void Image::adjustSize() {
    if (AutoSize && !Picture.empty()) {
        Width = Picture.width();
        Height = Picture.height();
    }
}

} // namespace ui
