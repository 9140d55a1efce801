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
        // Placed in the units of scale 1 and then enlarged, so a scaled window shows the
        // same picture, larger.
        const int k = TextScale, advance = bold ? 7 : 6;
        int chars = 0;
        for (unsigned char ch : utf8)
            chars += (ch & 0xC0) != 0x80;  // count characters, not bytes
        int width = r.width() / k;
        int x = r.Left;
        if (align == Alignment::Center)
            x = r.Left + (width - chars * advance) / 2 * k;
        else if (align == Alignment::RightJustify)
            x = r.Right - chars * advance * k;
        Rect box = r.intersect(clip_);
        for (unsigned char ch : utf8) {
            if ((ch & 0xC0) == 0x80)
                continue;
            if (ch != ' ')
                target_.fill(bounds(x, r.Top + 3 * k, (advance - 2) * k, 7 * k).intersect(box), c);
            x += advance * k;
        }
    }
    bool nativeWidgets() const override { return false; }

private:
    Bitmap& target_;
    Rect clip_;
};

} // namespace

HeadlessWindow::HeadlessWindow(Form& form) : form_(form), scale_(std::max(1, application().Scale)) {}

void HeadlessWindow::fitSize() {
    if (pixels_.width() != form_.ClientWidth * scale_ || pixels_.height() != form_.ClientHeight * scale_)
        pixels_ = Bitmap(form_.ClientWidth * scale_, form_.ClientHeight * scale_, form_.Color);
}

void HeadlessWindow::invalidate(const Rect& r) {
    fitSize();
    Rect clip = r.intersect({0, 0, form_.ClientWidth, form_.ClientHeight});
    BitmapPainter target(pixels_, {clip.Left * scale_, clip.Top * scale_, clip.Right * scale_, clip.Bottom * scale_});
    ScaledPainter painter(target, scale_);
    paintForm(painter, form_, clip);
}

void HeadlessWindow::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    fitSize();
    BitmapPainter target(pixels_, {0, 0, pixels_.width(), pixels_.height()});
    ScaledPainter(target, scale_).drawBitmap(x, y, src, srcRect);
}

} // namespace ui
