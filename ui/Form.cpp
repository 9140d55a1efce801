// Form: showing, repainting what changed, and routing mouse and key events to controls.
#include "ui/Form.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/DirectoryListBox.h"

namespace ui {

Form::Form(std::string className) : ClassName(std::move(className)) { application().addForm(this); }

Form::~Form() {
    application().removeForm(this);
    peer_.reset();
    owned_.clear();
}

void Form::detach(Control* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    if (active_ == c)
        active_ = nullptr;
    if (captured_ == c)
        captured_ = nullptr;
    painted_.clear();
}

Control* Form::findControl(const std::string& name) const {
    for (Control* c : controls_)
        if (c->Name == name)
            return c;
    return nullptr;
}

WindowPeer& Form::window() {
    if (!peer_) {
        if (!application().initialized())
            application().Initialize();
        peer_ = application().backend().createWindow(*this);
        painted_.clear();
        peer_->invalidate({0, 0, ClientWidth, ClientHeight});
    }
    return *peer_;
}

void Form::Show() {
    bool wasHidden = !visible_;
    if (wasHidden && OnShow)
        application().guard([&] { OnShow(this); });
    sync();
    window().show();
    visible_ = true;
}

void Form::Hide() {
    if (peer_)
        peer_->hide();
    visible_ = false;
}

void Form::BringToFront() {
    if (visible_)
        window().raise();
}

void Form::Repaint() {
    painted_.clear();
    sync();
}

void Form::invalidate(const Rect& r) {
    Rect clipped = r.intersect({0, 0, ClientWidth, ClientHeight});
    if (!clipped.empty())
        window().invalidate(clipped);
}

void Form::sync() {
    WindowPeer& w = window();
    if (painted_.size() != controls_.size()) {
        // Controls came or went: paint everything once and start comparing afresh.
        painted_.clear();
        for (Control* c : controls_) {
            c->adjustSize();
            c->lookChanged();  // the look painted now is the one to compare with
            painted_.push_back({c, c->Visible ? c->BoundsRect() : Rect{}});
        }
        w.invalidate({0, 0, ClientWidth, ClientHeight});
        return;
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control* c = controls_[i];
        c->adjustSize();
        Rect now = c->Visible ? c->BoundsRect() : Rect{};
        bool looks = c->lookChanged();
        Rect& rect = painted_[i].second;
        if (painted_[i].first == c && rect == now && !looks)
            continue;
        Rect old = rect;
        painted_[i] = {c, now};
        invalidate(old);
        invalidate(now);
        if (c->windowed())
            w.controlChanged(*c);
    }
}

Color Form::pixel(int x, int y) const {
    auto& self = const_cast<Form&>(*this);
    self.sync();
    return self.window().pixel(x, y);
}

void Form::SetFocus(Control* control) {
    if (control && !control->focusable())
        return;
    active_ = control;
    if (peer_)
        peer_->focus(control);
}

Control* Form::controlAt(int x, int y) const {
    for (bool windowedPass : {true, false})
        for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
            Control* c = *it;
            if (c->windowed() == windowedPass && c->Visible && c->Enabled && c->BoundsRect().contains(x, y))
                return c;
        }
    return nullptr;
}

void Form::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    Control* target = controlAt(x, y);
    captured_ = target;
    if (target) {
        if (target->focusable())
            SetFocus(target);
        if (auto* list = dynamic_cast<DirectoryListBox*>(target); list && button == MouseButton::Left) {
            int index = (y - list->Top - 2) / std::max(1, list->ItemHeight);
            application().guard([&] {
                if (shift & ssDouble)
                    list->OpenItem(index);
                else if (index >= 0 && index < int(list->Items().size()))
                    list->ItemIndex = index;
            });
        }
        if (target->OnMouseDown)
            application().guard([&] { target->OnMouseDown(target, button, shift, x - target->Left, y - target->Top); });
    }
    application().syncForms();
}

void Form::mouseMove(ShiftState shift, int x, int y) {
    Control* target = captured_ ? captured_ : controlAt(x, y);
    if (target && target->OnMouseMove)
        application().guard([&] { target->OnMouseMove(target, shift, x - target->Left, y - target->Top); });
    application().syncForms();
}

void Form::mouseUp(MouseButton button, ShiftState shift, int x, int y) {
    Control* target = captured_ ? captured_ : controlAt(x, y);
    captured_ = nullptr;
    if (target) {
        // The click comes before the release hook, as it always did for these controls.
        if (button == MouseButton::Left && target->BoundsRect().contains(x, y))
            application().guard([&] { target->Click(); });
        // The click may have removed the control (a form closing); only then is it gone.
        if (std::find(controls_.begin(), controls_.end(), target) != controls_.end() && target->OnMouseUp)
            application().guard([&] { target->OnMouseUp(target, button, shift, x - target->Left, y - target->Top); });
    }
    application().syncForms();
}

void Form::click(int x, int y, MouseButton button) {
    mouseDown(button, 0, x, y);
    mouseUp(button, 0, x, y);
}

bool Form::keyDown(int key, ShiftState shift) {
    return keyDown(key, shift, [this](int k) {
        // The headless stand-ins of the native widgets: the folder list's keys.
        if (auto* list = dynamic_cast<DirectoryListBox*>(active_))
            return list->KeyDown(k);
        return false;
    });
}

bool Form::keyDown(int key, ShiftState shift, const std::function<bool(int)>& focusedTakes) {
    bool taken = false;
    application().guard([&] {
        // A focused push button presses itself on Enter or space before the form sees the key.
        if (active_ && active_->kind() == ControlKind::Button && (key == VK_RETURN || key == VK_SPACE)) {
            active_->Click();
            taken = true;
            return;
        }
        if (KeyPreview && OnKeyDown) {
            // The form swallows a key by setting it to 0; a key that came as 0 (one without
            // a virtual key code, such as a national letter) still goes on.
            int previewed = key;
            OnKeyDown(this, previewed, shift);
            if (previewed == 0 && key != 0) {
                taken = true;
                return;
            }
            key = previewed;
        }
        if (active_ && focusedTakes && focusedTakes(key)) {
            taken = true;
            return;
        }
        // Without key preview the form sees only keys that no control took.
        if (!KeyPreview && OnKeyDown) {
            OnKeyDown(this, key, shift);
            taken = true;
        }
    });
    application().syncForms();
    return taken;
}

void Form::closeBox() {
    application().guard([&] {
        if (application().MainForm() == this)
            application().Terminate();
        else
            Hide();
    });
}

} // namespace ui
