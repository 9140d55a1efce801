// Push button control.
#include "ui/Button.h"

#include "platform/CodePage.h"
#include "ui/NativeWidgets.h"
#include "ui/Painter.h"

namespace ui {

void Button::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.fillRect(r, clBtnFace);
    p.bevel(r, true);
    p.drawText({r.Left, r.Top + (r.height() - 13) / 2, r.Right, r.Bottom}, platform::toUtf8(Caption),
               Alignment::Center, false, clBlack);
}

void Button::addNative(NativeWidgets& widgets) { widgets.add(*this); }

} // namespace ui
