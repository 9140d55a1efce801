// The painter's own shapes and the painting of a form: the form colour, each control by
// itself, then the focus mark.
#include "ui/Painter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "ui/Form.h"

namespace ui {
namespace {

// Kept once per length and direction: a backend that caches pictures by their generation
// then meets the same few lines on every repaint.
const Bitmap& focusMarkLine(int length, bool horizontal) {
    static std::map<std::pair<int, bool>, Bitmap> lines;
    Bitmap& line = lines[{length, horizontal}];
    if (line.empty()) {
        line = Bitmap(horizontal ? length : 1, horizontal ? 1 : length, clWhite);
        for (int i = 0; i < length; i += 2)
            line.setPixel(horizontal ? i : 0, horizontal ? 0 : i, clBlack);
    }
    return line;
}

} // namespace

ScaledPainter::ScaledPainter(Painter& target, int scale) : target_(target), scale_(std::max(1, scale)) {
    target_.TextScale = scale_;
}

void ScaledPainter::fillRect(const Rect& r, Color c) { target_.fillRect(scaled(r), c); }

void ScaledPainter::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    if (scale_ == 1) {
        target_.drawBitmap(x, y, src, srcRect);
        return;
    }
    Rect part = srcRect.intersect({0, 0, src.width(), src.height()});
    if (part.empty())
        return;
    Bitmap big = src.enlarged(part, scale_);
    target_.drawBitmap((x + part.Left - srcRect.Left) * scale_, (y + part.Top - srcRect.Top) * scale_, big,
                       {0, 0, big.width(), big.height()});
}

void ScaledPainter::drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) {
    target_.drawText(scaled(r), utf8, align, bold, c);
}

void paintFocusMark(const Rect& mark, const std::function<void(int x, int y, const Bitmap& line)>& draw) {
    if (mark.empty())
        return;
    const Bitmap& across = focusMarkLine(mark.width(), true);
    const Bitmap& down = focusMarkLine(mark.height(), false);
    draw(mark.Left, mark.Top, across);
    draw(mark.Left, mark.Bottom - 1, across);
    draw(mark.Left, mark.Top, down);
    draw(mark.Right - 1, mark.Top, down);
}

void Painter::bevel(const Rect& r, bool raised) {
    if (r.empty())
        return;
    Color light = raised ? clWhite : clBtnShadow, dark = raised ? clBtnShadow : clWhite;
    fillRect({r.Left, r.Top, r.Right, r.Top + 1}, light);
    fillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, light);
    fillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
    fillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
}

void Painter::sunkenBox(const Rect& r, Color inside) {
    fillRect(r, inside);
    bevel(r, false);
}

void paintForm(Painter& p, const Form& form, const Rect& clip) {
    p.fillRect(clip, form.Color);
    for (bool windowedPass : {false, true})
        for (const Control* c : form.controls()) {
            if (!c->Visible || c->windowed() != windowedPass || c->BoundsRect().intersect(clip).empty())
                continue;
            if (c->native() && p.nativeWidgets())
                continue;
            c->paint(p);
        }
    Rect mark = form.focusMarkRect();
    if (!mark.intersect(clip).empty())
        paintFocusMark(mark, [&](int x, int y, const Bitmap& line) {
            p.drawBitmap(x, y, line, {0, 0, line.width(), line.height()});
        });
}

} // namespace ui
