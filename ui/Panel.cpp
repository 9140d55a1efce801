// Panel control.
#include "ui/Panel.h"

#include "platform/CodePage.h"
#include "ui/Painter.h"

namespace ui {

void Panel::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.fillRect(r, Color);
    p.bevel(r, true);
    p.drawText({r.Left, r.Top + (r.height() - 13) / 2, r.Right, r.Bottom}, platform::toUtf8(Caption),
               Alignment::Center, false, clBlack);
}

} // namespace ui
