// Drawing straight onto a form's window. What is drawn stays until the window repaints that
// area, which paints the controls again.
#pragma once

#include "ui/Bitmap.h"

namespace ui {

class Form;

class Canvas {
public:
    explicit Canvas(Form& form) : form_(form) {}
    // Draws the whole bitmap with its top-left corner at x, y of the client area.
    void draw(int x, int y, const Bitmap& bitmap);
    // Copies srcRect of the bitmap onto destRect of the window; the sizes are taken from
    // destRect and clipped to the bitmap (no stretching).
    void copyRect(const Rect& destRect, const Bitmap& src, const Rect& srcRect);

private:
    Form& form_;
};

} // namespace ui
