// FLTK painter: rectangles, pictures and texts in the form font.
#include "ui/fltk/FltkPainter.h"

#include <FL/fl_draw.H>

#include <string>

namespace ui {
namespace {

Fl_Color flColor(Color c) { return fl_rgb_color(red(c), green(c), blue(c)); }

} // namespace

void FltkPainter::fillRect(const Rect& r, Color c) {
    if (!r.empty())
        fl_rectf(r.Left, r.Top, r.width(), r.height(), flColor(c));
}

void FltkPainter::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    Rect s = srcRect.intersect({0, 0, src.width(), src.height()});
    if (s.empty())
        return;
    fl_draw_image(src.data() + (size_t(s.Top) * src.width() + s.Left) * 3, x + s.Left - srcRect.Left,
                  y + s.Top - srcRect.Top, s.width(), s.height(), 3, src.width() * 3);
}

void FltkPainter::drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) {
    fl_font(bold ? FL_HELVETICA_BOLD : FL_HELVETICA, ScaleFactor{TextScale}.size(11));
    fl_color(flColor(c));
    std::string text(utf8);
    int width = int(fl_width(text.c_str()) + 0.5);
    int x = align == Alignment::Center ? r.Left + (r.width() - width) / 2
            : align == Alignment::RightJustify ? r.Right - width : r.Left;
    // The glyphs' ink starts at the top of r, so descenders and underscores fit a field
    // as high as the font's ink (13 pixels at 8 point) instead of falling below it.
    int baseline = r.Top + fl_height() - fl_descent() - 1;
    fl_push_clip(r.Left, r.Top, r.width(), r.height());
    fl_draw(text.c_str(), x, baseline);
    fl_pop_clip();
}

} // namespace ui
