// A static text; transparent labels show what lies beneath them.
#pragma once

#include <optional>
#include <string>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/TextFit.h"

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
    // Where a caption wider than the label is cut; the whole caption is then the label's hint.
    ui::Ellipsis Ellipsis = ui::Ellipsis::Clip;

    // The caption as it shows (UTF-8): cut with an ellipsis when it does not fit.
    std::string shownText() const;
    // Whether the caption shows cut, so that only a hint shows it whole.
    bool cut() const;

    bool windowed() const override { return false; }
    void paint(Painter& p) const override;
    std::string hint() const override;
    bool lookChanged() override;
    void adjustSize() override;

private:
    struct Look {
        std::string caption;
        ui::Alignment alignment = ui::Alignment::LeftJustify;
        bool bold = false, transparent = false;
        ui::Color fontColor = clBlack, color = clBtnFace;
    };
    Look shown_;
    // The caption last measured, so that a pass over an unchanged label measures nothing.
    struct Measure {
        std::string caption;
        bool bold = false;
        BackendKind backend = BackendKind::Auto;
        int width = 0, height = 0;
    };
    std::optional<Measure> measured_;
};

} // namespace ui
