// Painting of the controls, shared by the backends.
#include "ui/Painter.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/CodePage.h"
#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"

namespace ui {
namespace {

void paintSunkenBox(Painter& p, const Rect& r, Color inside) {
    p.fillRect(r, inside);
    p.bevel(r, false);
}

void paintListBox(Painter& p, const DirectoryListBox& box) {
    Rect r = box.BoundsRect();
    paintSunkenBox(p, r, clWindow);
    int y = r.Top + 2;
    const auto& items = box.Items();
    for (size_t i = 0; i < items.size() && y + box.ItemHeight <= r.Bottom; ++i, y += box.ItemHeight) {
        Rect line{r.Left + 2, y, r.Right - 2, y + box.ItemHeight};
        bool selected = int(i) == box.ItemIndex;
        if (selected)
            p.fillRect(line, clHighlight);
        line.Left += 4 + items[i].level * 8;
        p.drawText(line, platform::toUtf8(items[i].text), Alignment::LeftJustify, false,
                   selected ? clWhite : clBlack);
    }
}

void paintWindowed(Painter& p, const Control& c) {
    Rect r = c.BoundsRect();
    switch (c.kind()) {
    case ControlKind::Panel: {
        auto& panel = static_cast<const Panel&>(c);
        p.fillRect(r, panel.Color);
        p.bevel(r, true);
        p.drawText({r.Left, r.Top + (r.height() - 13) / 2, r.Right, r.Bottom},
                   platform::toUtf8(panel.Caption), Alignment::Center, false, clBlack);
        break;
    }
    case ControlKind::ProgressBar: {
        auto& bar = static_cast<const ProgressBar&>(c);
        paintSunkenBox(p, r, clBtnFace);
        int fill = bar.filledWidth(r.width() - 2);
        p.fillRect(bounds(r.Left + 1, r.Top + 1, fill, r.height() - 2), clHighlight);
        break;
    }
    case ControlKind::Edit:
        paintSunkenBox(p, r, clWindow);
        p.drawText({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom}, platform::toUtf8(static_cast<const Edit&>(c).Text()),
                   Alignment::LeftJustify, false, clBlack);
        break;
    case ControlKind::Button:
        p.fillRect(r, clBtnFace);
        p.bevel(r, true);
        p.drawText({r.Left, r.Top + (r.height() - 13) / 2, r.Right, r.Bottom},
                   platform::toUtf8(static_cast<const Button&>(c).Caption), Alignment::Center, false, clBlack);
        break;
    case ControlKind::DirectoryListBox:
        paintListBox(p, static_cast<const DirectoryListBox&>(c));
        break;
    case ControlKind::DriveComboBox:
        paintSunkenBox(p, r, clWindow);
        p.drawText({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom},
                   DriveComboBox::driveText(static_cast<const DriveComboBox&>(c).Drive()),
                   Alignment::LeftJustify, false, clBlack);
        break;
    default:
        break;
    }
}

void paintGraphic(Painter& p, const Control& c) {
    Rect r = c.BoundsRect();
    if (c.kind() == ControlKind::Image) {
        auto& image = static_cast<const Image&>(c);
        if (!image.Picture.empty())
            p.drawBitmap(r.Left, r.Top, image.Picture,
                         {0, 0, std::min(r.width(), image.Picture.width()), std::min(r.height(), image.Picture.height())});
    } else if (c.kind() == ControlKind::Label) {
        auto& label = static_cast<const Label&>(c);
        if (!label.Transparent)
            p.fillRect(r, label.Color);
        p.drawText(r, label.shownText(), label.Alignment, label.Bold, label.FontColor);
    }
}

bool nativeKind(ControlKind k) {
    return k == ControlKind::Edit || k == ControlKind::Button || k == ControlKind::DirectoryListBox ||
           k == ControlKind::DriveComboBox;
}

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

void paintForm(Painter& p, const Form& form, const Rect& clip) {
    p.fillRect(clip, form.Color);
    for (bool windowedPass : {false, true})
        for (const Control* c : form.controls()) {
            if (!c->Visible || c->windowed() != windowedPass || c->BoundsRect().intersect(clip).empty())
                continue;
            if (windowedPass && nativeKind(c->kind()) && p.nativeWidgets())
                continue;
            if (windowedPass)
                paintWindowed(p, *c);
            else
                paintGraphic(p, *c);
        }
    Rect mark = form.focusMarkRect();
    if (!mark.intersect(clip).empty())
        paintFocusMark(mark, [&](int x, int y, const Bitmap& line) {
            p.drawBitmap(x, y, line, {0, 0, line.width(), line.height()});
        });
}

} // namespace ui
