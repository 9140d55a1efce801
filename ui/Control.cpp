// Control base: registration with the form and the click hook.
#include "ui/Control.h"

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

Control::Control(Form& owner, std::string name) : Name(std::move(name)), owner_(owner) {
    owner_.attach(this);
}

Control::~Control() { owner_.detach(this); }

void Control::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

bool Control::usable() const { return Visible && Enabled && (!Available || Available()); }

void Control::Click() {
    if (OnClick)
        OnClick(this);
}

bool Control::lookChanged() { return std::exchange(lookDirty_, false); }

} // namespace ui
