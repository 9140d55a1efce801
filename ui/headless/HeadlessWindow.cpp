// A form's window in memory, painted with a painter that writes into a Bitmap.
#include "ui/headless/HeadlessWindow.h"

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
        int advance = bold ? 7 : 6;
        int chars = 0;
        for (unsigned char ch : utf8)
            chars += (ch & 0xC0) != 0x80;  // count characters, not bytes
        int x = r.Left;
        if (align == Alignment::Center)
            x = r.Left + (r.width() - chars * advance) / 2;
        else if (align == Alignment::RightJustify)
            x = r.Right - chars * advance;
        Rect box = r.intersect(clip_);
        for (unsigned char ch : utf8) {
            if ((ch & 0xC0) == 0x80)
                continue;
            if (ch != ' ')
                target_.fill(bounds(x, r.Top + 3, advance - 2, 7).intersect(box), c);
            x += advance;
        }
    }
    bool nativeWidgets() const override { return false; }

private:
    Bitmap& target_;
    Rect clip_;
};

} // namespace

void HeadlessWindow::fitSize() {
    if (pixels_.width() != form_.ClientWidth || pixels_.height() != form_.ClientHeight)
        pixels_ = Bitmap(form_.ClientWidth, form_.ClientHeight, form_.Color);
}

void HeadlessWindow::invalidate(const Rect& r) {
    fitSize();
    BitmapPainter painter(pixels_, r.intersect({0, 0, pixels_.width(), pixels_.height()}));
    paintForm(painter, form_, r.intersect({0, 0, pixels_.width(), pixels_.height()}));
}

void HeadlessWindow::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    fitSize();
    pixels_.blit(x, y, src, srcRect);
}

} // namespace ui
