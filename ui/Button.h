// A push button: a click, or Enter or space while it has the focus, runs OnClick.
#pragma once

#include "ui/Control.h"

namespace ui {

class Button : public Control {
public:
    using Control::Control;
    std::string Caption;  // code page 1250

    ControlKind kind() const override { return ControlKind::Button; }
    bool focusable() const override { return true; }
    bool lookChanged() override;

private:
    std::string shownCaption_;
};

} // namespace ui
