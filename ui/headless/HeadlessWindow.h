// A form's window in memory: the client area as an RGB pixel buffer.
#pragma once

#include "ui/Backend.h"
#include "ui/Form.h"

namespace ui {

class HeadlessWindow : public WindowPeer {
public:
    explicit HeadlessWindow(Form& form) : form_(form) {}
    void show() override {}
    void hide() override {}
    void raise() override {}
    void restore() override {}
    void invalidate(const Rect& r) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    Color pixel(int x, int y) const override { return pixels_.pixel(x, y); }
    void controlChanged(Control&) override {}
    void focus(Control*) override {}

private:
    void fitSize();
    Form& form_;
    Bitmap pixels_;
};

} // namespace ui
