// A static text; transparent labels show what lies beneath them.
#pragma once

#include "ui/Control.h"

namespace ui {

enum class Alignment { LeftJustify, Center, RightJustify };

class Label : public Control {
public:
    using Control::Control;
    std::string Caption;   // code page 1250
    ui::Alignment Alignment = ui::Alignment::LeftJustify;
    bool Bold = false;
    ui::Color FontColor = clBlack;
    ui::Color Color = clBtnFace;  // background when not transparent
    bool Transparent = false;
    bool AutoSize = true;  // size follows the caption (applied before painting)

    ControlKind kind() const override { return ControlKind::Label; }
    std::string paintKey() const override;
    void adjustSize() override;
};

} // namespace ui
