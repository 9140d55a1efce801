// Drawing of the form layer's painter with GDI into a device context, and the system bitmaps
// of the pictures it draws.
#pragma once

#include "ui/Painter.h"
// After the form layer's headers: the system's VK_ macros would hide its key constants (of
// the same values).
#include <windows.h>

namespace ui {

// The system bitmap of a picture, made once per picture version (a form paints the same few
// pictures again and again) and kept by the cache; nullptr when it cannot be made.
HBITMAP cachedBitmap(const Bitmap& src);

class GdiPainter : public Painter {
public:
    // Draws into dc inside clip (in the device's pixels); the device context is left as found.
    GdiPainter(HDC dc, const Rect& clip);
    ~GdiPainter() override;
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    void fillRect(const Rect& r, Color c) override;
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override;
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override;
    bool nativeWidgets() const override { return true; }

private:
    HDC dc_;
};

} // namespace ui
