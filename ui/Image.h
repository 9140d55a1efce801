// An image control: paints its picture at its place when visible and it has one.
#pragma once

#include "ui/Bitmap.h"
#include "ui/Control.h"

namespace ui {

class Image : public Control {
public:
    using Control::Control;
    Bitmap Picture;        // empty: no picture
    bool AutoSize = false; // size follows the picture (applied before painting; see adjustSize)
    bool Transparent = false; // accepted; pictures are always drawn opaque
    bool Stretch = false;  // accepted; pictures are drawn at their own size

    bool windowed() const override { return false; }
    void paint(Painter& p) const override;
    bool lookChanged() override;
    // Width and Height become the picture's size when AutoSize is on and there is a picture.
    void adjustSize() override;

private:
    uint64_t shownGeneration_ = 0;
};

} // namespace ui
