// Edit box control.
#include "ui/Edit.h"

#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/NativeWidgets.h"
#include "ui/Painter.h"
#include "platform/CodePage.h"

namespace ui {

void Edit::SetText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    invalidate();
    if (owner().peer())
        owner().peer()->controlChanged(*this);
    if (OnChange)
        OnChange(this);
}

void Edit::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.sunkenBox(r, clWindow);
    p.drawText({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom}, platform::toUtf8(text_), Alignment::LeftJustify,
               false, clBlack);
}

void Edit::addNative(NativeWidgets& widgets) { widgets.add(*this); }

} // namespace ui
