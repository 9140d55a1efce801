// A form's window in memory: the client area as an RGB pixel buffer.
#pragma once

#include "ui/Backend.h"
#include "ui/Form.h"

namespace ui {

class HeadlessWindow : public WindowPeer {
public:
    explicit HeadlessWindow(Form& form);
    void show() override {}
    void hide() override {}
    void raise() override {}
    void restore() override {}
    void invalidate(const Rect& r) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    // At scale 1 units: the top-left pixel of the enlarged one.
    Color pixel(int x, int y) const override { return pixels_.pixel(scale_.px(x), scale_.px(y)); }
    void controlChanged(Control&) override {}
    void focus(Control*) override {}
    // The whole client area as shown, at the window's scale.
    const Bitmap& screen() const { return pixels_; }

private:
    void fitSize();
    Form& form_;
    ScaleFactor scale_;
    Bitmap pixels_;
};

} // namespace ui
