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
    double TextScale = 1;

    // A 3-D frame one pixel wide: light top-left and dark bottom-right when raised.
    void bevel(const Rect& r, bool raised);
    // A box filled with `inside` in a sunken frame (an edit box, a list).
    void sunkenBox(const Rect& r, Color inside);
    // A raised face filled with `face` and a caption (UTF-8) centred on it (a push button, a
    // panel).
    void raisedFace(const Rect& r, Color face, std::string_view utf8);
};

// Draws through another painter at a scale: places and sizes multiplied (each edge on its
// nearest pixel), texts in a font as many times larger, pictures enlarged pixel by pixel at a
// whole factor and smoothly scaled at any other. The caller speaks in the units of scale 1.
class ScaledPainter : public Painter {
public:
    ScaledPainter(Painter& target, ScaleFactor scale);
    void fillRect(const Rect& r, Color c) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override;
    bool nativeWidgets() const override { return target_.nativeWidgets(); }

private:
    Painter& target_;
    ScaleFactor scale_;
};

// The pixels of the window area `dest` (in pixels at `scale`) where a picture whose top-left
// corner lies at x, y (in units) shows, smoothly scaled: each pixel samples the picture at its
// centre, between its four nearest pixels. A part of a picture drawn alone thus gives the
// same pixels as the whole picture gives there.
Bitmap smoothlyScaled(const Bitmap& src, int x, int y, ScaleFactor scale, const Rect& dest);

// The focus mark as four dotted lines, each handed to draw with its place.
void paintFocusMark(const Rect& mark, const std::function<void(int x, int y, const Bitmap& line)>& draw);

// Paints the form colour and the controls that meet clip: images and labels in creation
// order, then the windowed controls in creation order.
void paintForm(Painter& painter, const Form& form, const Rect& clip);

} // namespace ui
