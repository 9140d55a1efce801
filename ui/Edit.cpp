// Edit box control.
#include "ui/Edit.h"

#include "ui/Backend.h"
#include "ui/Form.h"

namespace ui {

void Edit::SetText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    if (owner().peer())
        owner().peer()->controlChanged(*this);
    if (OnChange)
        OnChange(this);
}

bool Edit::lookChanged() {
    bool any = Control::lookChanged();
    any |= changed(shownText_, text_);
    return any;
}

} // namespace ui
