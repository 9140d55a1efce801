// A small raised panel with a centred caption; clickable (the viewer's "stop" button).
#pragma once

#include "ui/Control.h"

namespace ui {

class Panel : public Control {
public:
    using Control::Control;
    std::string Caption;  // code page 1250
    ui::Color Color = clBtnFace;

    void paint(Painter& p) const override;
    bool lookChanged() override;

private:
    std::string shownCaption_;
    ui::Color shownColor_ = clBtnFace;
};

} // namespace ui
