// Panel control.
#include "ui/Panel.h"

namespace ui {

bool Panel::lookChanged() {
    bool any = Control::lookChanged();
    any |= changed(shownColor_, Color);
    any |= changed(shownCaption_, Caption);
    return any;
}

} // namespace ui
