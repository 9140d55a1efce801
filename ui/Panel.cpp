// Panel control.
#include "ui/Panel.h"

#include "platform/CodePage.h"
#include "ui/Painter.h"

namespace ui {

void Panel::paint(Painter& p) const {
    p.raisedFace(BoundsRect(), Color, platform::toUtf8(Caption));
}

} // namespace ui
