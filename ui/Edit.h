// A one-line edit box.
#pragma once

#include "ui/Control.h"

namespace ui {

class Edit : public Control {
public:
    using Control::Control;
    NotifyEvent OnChange;

    const std::string& Text() const { return text_; }  // code page 1250
    // Sets the text; OnChange runs when it differs from the old one (as typing does).
    void SetText(std::string text);

    void paint(Painter& p) const override;
    bool native() const override { return true; }
    void addNative(NativeWidgets& widgets) override;
    bool focusable() const override { return true; }

private:
    std::string text_;
};

} // namespace ui
