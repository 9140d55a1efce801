// Push button control.
#include "ui/Button.h"

#include "platform/CodePage.h"
#include "ui/NativeWidgets.h"
#include "ui/Painter.h"

namespace ui {

void Button::paint(Painter& p) const {
    p.raisedFace(BoundsRect(), clBtnFace, platform::toUtf8(Caption));
}

void Button::addNative(NativeWidgets& widgets) { widgets.add(*this); }

} // namespace ui
