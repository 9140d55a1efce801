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
    Look<std::string> Caption{*this};  // code page 1250
    Look<ui::Alignment> Alignment{*this, ui::Alignment::LeftJustify};
    Look<bool> Bold{*this, false};
    Look<ui::Color> FontColor{*this, clBlack};
    Look<ui::Color> Color{*this, clBtnFace};  // background when not transparent
    Look<bool> Transparent{*this, false};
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
    void adjustSize() override;

private:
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
