// A push button: a click, or Enter or space while it has the focus, runs OnClick.
#pragma once

#include "ui/Control.h"

namespace ui {

class Button : public Control {
public:
    using Control::Control;
    Look<std::string> Caption{*this};  // code page 1250

    void paint(Painter& p) const override;
    bool native() const override { return true; }
    void addNative(NativeWidgets& widgets) override;
    // A focused push button presses itself on Enter or space before the form sees the key.
    KeyRoute keyRoute(int key) const override {
        return key == VK_RETURN || key == VK_SPACE ? KeyRoute::Press : KeyRoute::Widget;
    }
    bool focusable() const override { return true; }
};

} // namespace ui
