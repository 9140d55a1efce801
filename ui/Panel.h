// A small raised panel with a centred caption; clickable (the viewer's "stop" button).
#pragma once

#include "ui/Control.h"

namespace ui {

class Panel : public Control {
public:
    using Control::Control;
    Look<std::string> Caption{*this};  // code page 1250
    Look<ui::Color> Color{*this, clBtnFace};

    void paint(Painter& p) const override;
};

} // namespace ui
