// The painter's own shapes and the painting of a form: the form colour, each control by
// itself, then the focus mark.
#include "ui/Painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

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

ScaledPainter::ScaledPainter(Painter& target, ScaleFactor scale) : target_(target), scale_(scale) {
    if (scale_.factor < 1)
        scale_.factor = 1;
    target_.TextScale = scale_.factor;
}

void ScaledPainter::fillRect(const Rect& r, Color c) { target_.fillRect(scale_.pixels(r), c); }

void ScaledPainter::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    if (scale_.factor == 1) {
        target_.drawBitmap(x, y, src, srcRect);
        return;
    }
    Rect part = srcRect.intersect({0, 0, src.width(), src.height()});
    if (part.empty())
        return;
    // Where the picture's own pixel 0, 0 lies, in units.
    const int originX = x - srcRect.Left, originY = y - srcRect.Top;
    if (scale_.whole()) {
        const int k = static_cast<int>(scale_.factor);
        Bitmap big = src.enlarged(part, k);
        target_.drawBitmap((originX + part.Left) * k, (originY + part.Top) * k, big, {0, 0, big.width(), big.height()});
        return;
    }
    Rect dest = scale_.pixels(bounds(originX + part.Left, originY + part.Top, part.width(), part.height()));
    if (dest.empty())
        return;
    Bitmap scaled = smoothlyScaled(src, originX, originY, scale_, dest);
    target_.drawBitmap(dest.Left, dest.Top, scaled, {0, 0, scaled.width(), scaled.height()});
}

void ScaledPainter::drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) {
    target_.drawText(scale_.pixels(r), utf8, align, bold, c);
}

Bitmap smoothlyScaled(const Bitmap& src, int x, int y, ScaleFactor scale, const Rect& dest) {
    Bitmap out(dest.width(), dest.height());
    if (src.empty() || dest.empty())
        return out;
    // For each column (and row) of the area: the two source pixels around its centre and the
    // weight of the second, in 1/256.
    struct Tap {
        int a, b, weight;
    };
    auto taps = [&](int first, int count, int origin, int size) {
        std::vector<Tap> t(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            double at = (first + i + 0.5) / scale.factor - origin - 0.5;
            double below = std::floor(at);
            int a = static_cast<int>(below);
            int weight = static_cast<int>((at - below) * 256 + 0.5);
            t[size_t(i)] = {std::clamp(a, 0, size - 1), std::clamp(a + 1, 0, size - 1), weight};
        }
        return t;
    };
    const std::vector<Tap> across = taps(dest.Left, dest.width(), x, src.width());
    const std::vector<Tap> down = taps(dest.Top, dest.height(), y, src.height());
    auto mix = [](int p, int q, int w) { return (p * (256 - w) + q * w + 128) >> 8; };
    for (int row = 0; row < dest.height(); ++row) {
        const Tap& v = down[size_t(row)];
        for (int col = 0; col < dest.width(); ++col) {
            const Tap& h = across[size_t(col)];
            Color tl = src.pixel(h.a, v.a), tr = src.pixel(h.b, v.a), bl = src.pixel(h.a, v.b), br = src.pixel(h.b, v.b);
            auto channel = [&](uint8_t (*of)(Color)) {
                return static_cast<uint8_t>(mix(mix(of(tl), of(tr), h.weight), mix(of(bl), of(br), h.weight), v.weight));
            };
            out.setPixel(col, row, rgb(channel(red), channel(green), channel(blue)));
        }
    }
    return out;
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

void Painter::raisedFace(const Rect& r, Color face, std::string_view utf8) {
    fillRect(r, face);
    bevel(r, true);
    // The form font's line is 13 units high.
    drawText({r.Left, r.Top + (r.height() - 13) / 2, r.Right, r.Bottom}, utf8, Alignment::Center, false, clBlack);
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
