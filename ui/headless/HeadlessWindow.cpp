// A form's window in memory, painted with a painter that writes into a Bitmap.
#include "ui/headless/HeadlessWindow.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Painter.h"

namespace ui {
namespace {

// Draws into a Bitmap inside a clip rectangle. Text is drawn as one block per character:
// enough to show where text lies and in which colour, without a font.
class BitmapPainter : public Painter {
public:
    BitmapPainter(Bitmap& target, const Rect& clip) : target_(target), clip_(clip) {}
    void fillRect(const Rect& r, Color c) override { target_.fill(r.intersect(clip_), c); }
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override {
        Rect dest = bounds(x, y, srcRect.width(), srcRect.height()).intersect(clip_);
        if (dest.empty())
            return;
        target_.blit(dest.Left, dest.Top, src,
                     bounds(srcRect.Left + dest.Left - x, srcRect.Top + dest.Top - y, dest.width(), dest.height()));
    }
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override {
        // Placed in the units of scale 1 and then scaled, so a scaled window shows the
        // same picture, larger.
        const ScaleFactor k{TextScale};
        const int advance = bold ? 7 : 6;
        int chars = 0;
        for (unsigned char ch : utf8)
            chars += (ch & 0xC0) != 0x80;  // count characters, not bytes
        const int width = k.units(r.width());
        int x = 0;  // units from the left of r
        if (align == Alignment::Center)
            x = (width - chars * advance) / 2;
        else if (align == Alignment::RightJustify)
            x = width - chars * advance;
        Rect box = r.intersect(clip_);
        for (unsigned char ch : utf8) {
            if ((ch & 0xC0) == 0x80)
                continue;
            if (ch != ' ') {
                Rect glyph = k.pixels(bounds(x, 3, advance - 2, 7));
                target_.fill(Rect{r.Left + glyph.Left, r.Top + glyph.Top, r.Left + glyph.Right, r.Top + glyph.Bottom}
                                 .intersect(box),
                             c);
            }
            x += advance;
        }
    }
    bool nativeWidgets() const override { return false; }

private:
    Bitmap& target_;
    Rect clip_;
};

} // namespace

HeadlessWindow::HeadlessWindow(Form& form) : form_(form), scale_{std::max(1.0, application().Scale)} {}

void HeadlessWindow::fitSize() {
    const int width = scale_.px(form_.ClientWidth), height = scale_.px(form_.ClientHeight);
    if (pixels_.width() != width || pixels_.height() != height)
        pixels_ = Bitmap(width, height, form_.Color);
}

void HeadlessWindow::invalidate(const Rect& r) {
    fitSize();
    Rect clip = r.intersect({0, 0, form_.ClientWidth, form_.ClientHeight});
    BitmapPainter target(pixels_, scale_.pixels(clip));
    ScaledPainter painter(target, scale_);
    paintForm(painter, form_, clip);
}

void HeadlessWindow::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    fitSize();
    BitmapPainter target(pixels_, {0, 0, pixels_.width(), pixels_.height()});
    ScaledPainter(target, scale_).drawBitmap(x, y, src, srcRect);
}

} // namespace ui
