// Form: showing, repainting what changed, and routing mouse and key events to controls.
#include "ui/Form.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Painter.h"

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
    // The native widgets show the controls' state as it is now, also where a pass found no
    // change to paint.
    WindowPeer& w = window();
    for (Control* c : controls_)
        if (c->windowed())
            w.controlChanged(*c);
    w.show();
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
    Control* old = active_;
    active_ = control;
    if (peer_)
        peer_->focus(control);
    // The focus marks of controls the form draws: the old one goes, the new one comes.
    if (old != control && peer_)
        for (Control* c : {old, control})
            if (c && c->TabStop)
                invalidate(c->BoundsRect());
}

std::vector<Control*> Form::tabStops() const {
    std::vector<Control*> stops;
    for (Control* c : controls_)
        if (c->TabStop)
            stops.push_back(c);
    std::stable_sort(stops.begin(), stops.end(), [](Control* a, Control* b) { return a->TabOrder < b->TabOrder; });
    return stops;
}

std::string Form::hintAt(int x, int y, Rect* area) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (const Control* c = *it; c->Visible && c->BoundsRect().contains(x, y))
            if (std::string hint = c->hint(); !hint.empty()) {
                if (area)
                    *area = c->BoundsRect();
                return hint;
            }
    return {};
}

Rect Form::focusMarkRect() const {
    if (!active_ || !active_->TabStop || !active_->usable())
        return {};
    Rect r = active_->BoundsRect();
    int inset = std::min({3, (r.width() - 4) / 2, (r.height() - 4) / 2});
    return {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

void Form::redrawFocusMark(const Rect& r) {
    Rect mark = focusMarkRect();
    if (!peer_ || mark.empty() || mark.intersect(r).empty())
        return;
    paintFocusMark(mark, [&](int x, int y, const Bitmap& line) {
        peer_->drawBitmap(x, y, line, {0, 0, line.width(), line.height()});
    });
}

// Tab, Shift+Tab, Enter and space on a Tab stop, and Escape, as a dialog handles them.
bool Form::dialogKey(int key, ShiftState shift) {
    if (shift & (ssAlt | ssCtrl))
        return false;
    if (key == VK_TAB) {
        // From the focused stop (usable or not any more) to the next usable one in Tab order,
        // round the end; with none focused, the first or (backwards) the last.
        std::vector<Control*> stops = tabStops();
        if (stops.empty())
            return false;  // the native widgets move the focus themselves
        int n = int(stops.size()), step = (shift & ssShift) ? n - 1 : 1;
        int at = int(std::find(stops.begin(), stops.end(), active_) - stops.begin());
        if (at == n)
            at = (shift & ssShift) ? 0 : n - 1;
        for (int i = 1; i <= n; ++i) {
            Control* next = stops[(at + i * step) % n];
            if (next->usable()) {
                SetFocus(next);
                break;
            }
        }
        return true;
    }
    if ((key == VK_RETURN || key == VK_SPACE) && active_ && active_->TabStop) {
        if (active_->usable())
            active_->Click();
        return true;
    }
    if (key == VK_ESCAPE && CancelControl && CancelControl->usable()) {
        CancelControl->Click();
        return true;
    }
    return false;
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
        // A click does not move the keyboard's focus mark onto a picture button.
        if (target->focusable() && !target->TabStop)
            SetFocus(target);
        application().guard([&] { target->mouseDown(button, shift, x - target->Left, y - target->Top); });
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
        // The click comes before the release hook: the viewer's picture buttons keep their
        // pressed look while the command of the click runs (a copy with its progress bar) and
        // draw their normal look again in OnMouseUp, after it.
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

bool Form::keyDown(int key, ShiftState shift, const NativeKey* native) {
    if (native)
        followSystemFocus(native->focused);
    bool taken = false;
    application().guard([&] { taken = routeKey(key, shift, native); });
    application().syncForms();
    return taken;
}

// The system's focus moves between native widgets without the form (a click on one, a
// widget's own Tab): the form follows it before a key is routed. A picture button the form
// draws has no native widget, so it keeps the focus.
void Form::followSystemFocus(Control* focused) {
    if (focused && focused != active_)
        SetFocus(focused);
    else if (!focused && active_ && !active_->TabStop)
        SetFocus(nullptr);
}

bool Form::routeKey(int key, ShiftState shift, const NativeKey* native) {
    if (active_ && active_->keyRoute(key) == Control::KeyRoute::Press) {
        active_->Click();
        return true;
    }
    if (KeyPreview && OnKeyDown) {
        // The form swallows a key by setting it to 0; a key that came as 0 (one without a
        // virtual key code, such as a national letter) still goes on.
        int previewed = key;
        OnKeyDown(this, previewed, shift);
        if (previewed == 0 && key != 0)
            return true;
        key = previewed;
    }
    if (focusedTakes(key, native) || dialogKey(key, shift))
        return true;
    // Without key preview the form sees only keys that no control took.
    if (!KeyPreview && OnKeyDown) {
        OnKeyDown(this, key, shift);
        return true;
    }
    return false;
}

// A focused control shown by a native widget gives it the key, unless the control routes the
// key to itself (Enter in the folder list) so that every backend behaves alike.
bool Form::focusedTakes(int key, const NativeKey* native) {
    if (!active_ || active_->TabStop)
        return false;
    if (active_->keyRoute(key) == Control::KeyRoute::Widget && native && native->deliver)
        return native->deliver();
    return active_->KeyDown(key);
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
