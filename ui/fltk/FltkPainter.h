// Drawing of the form layer's painter with FLTK's drawing calls, into the window FLTK has
// made current.
#pragma once

#include "ui/Painter.h"

namespace ui {

class FltkPainter : public Painter {
public:
    void fillRect(const Rect& r, Color c) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override;
    bool nativeWidgets() const override { return true; }
};

} // namespace ui
