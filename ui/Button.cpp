// Push button control.
#include "ui/Button.h"

namespace ui {

bool Button::lookChanged() {
    bool any = Control::lookChanged();
    any |= changed(shownCaption_, Caption);
    return any;
}

} // namespace ui
