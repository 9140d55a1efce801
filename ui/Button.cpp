// Push button control.
#include "ui/Button.h"

namespace ui {

std::string Button::paintKey() const { return Control::paintKey() + "|" + Caption; }

} // namespace ui
