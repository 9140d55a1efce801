// A horizontal progress bar from Min to Max; a Position beyond the range shows an end.
#pragma once

#include "ui/Control.h"

namespace ui {

class ProgressBar : public Control {
public:
    using Control::Control;
    int Min = 0, Max = 100, Position = 0;

    void paint(Painter& p) const override;
    bool lookChanged() override;
    // Filled width in pixels inside a frame of `inner` pixels, Position clamped to the range.
    int filledWidth(int inner) const;

private:
    int shownFill_ = -1;
};

} // namespace ui
