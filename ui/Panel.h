// A small raised panel with a centred caption; clickable (the viewer's "stop" button).
#pragma once

#include "ui/Control.h"

namespace ui {

class Panel : public Control {
public:
    using Control::Control;
    std::string Caption;  // code page 1250
    ui::Color Color = clBtnFace;

    ControlKind kind() const override { return ControlKind::Panel; }
    std::string paintKey() const override;
};

} // namespace ui
