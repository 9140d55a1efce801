// Drawing primitives a backend supplies, and the one routine that paints a form with them
// (each control painting itself), so every backend shows the same picture.
#pragma once

#include <functional>
#include <string_view>

#include "ui/Bitmap.h"
#include "ui/Label.h"

namespace ui {

class Form;

class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& r, Color c) = 0;
    virtual void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) = 0;
    // Text (UTF-8) in the form font, vertically at the top of r, aligned horizontally.
    virtual void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) = 0;
    // Whether the controls that can be native widgets (Control::native) are shown as such,
    // drawing themselves, so that the form leaves them out.
    virtual bool nativeWidgets() const = 0;
    // How many times larger than the form font drawText draws (the window's scale).
    int TextScale = 1;

    // A 3-D frame one pixel wide: light top-left and dark bottom-right when raised.
    void bevel(const Rect& r, bool raised);
    // A box filled with `inside` in a sunken frame (an edit box, a list).
    void sunkenBox(const Rect& r, Color inside);
};

// Draws through another painter at a whole-number scale: places and sizes multiplied,
// pictures enlarged pixel by pixel, texts in a font as many times larger. The caller speaks in
// the units of scale 1.
class ScaledPainter : public Painter {
public:
    ScaledPainter(Painter& target, int scale);
    void fillRect(const Rect& r, Color c) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override;
    bool nativeWidgets() const override { return target_.nativeWidgets(); }

private:
    Rect scaled(const Rect& r) const { return {r.Left * scale_, r.Top * scale_, r.Right * scale_, r.Bottom * scale_}; }
    Painter& target_;
    int scale_;
};

// The focus mark as four dotted lines, each handed to draw with its place.
void paintFocusMark(const Rect& mark, const std::function<void(int x, int y, const Bitmap& line)>& draw);

// Paints the form colour and the controls that meet clip: images and labels in creation
// order, then the windowed controls in creation order.
void paintForm(Painter& painter, const Form& form, const Rect& clip);

} // namespace ui
