// Panel control.
#include "ui/Panel.h"

namespace ui {

std::string Panel::paintKey() const {
    return Control::paintKey() + "|" + std::to_string(Color) + "|" + Caption;
}

} // namespace ui
