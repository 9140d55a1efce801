// Base of every control on a form: place, visibility, tag and the mouse hooks. Controls hold
// state only; the backend paints them.
#pragma once

#include <string>

#include "ui/Types.h"

namespace ui {

class Form;

enum class ControlKind { Image, Label, Panel, ProgressBar, Edit, Button, DirectoryListBox, DriveComboBox };

class Control : public Object {
public:
    Control(Form& owner, std::string name);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    bool Enabled = true;
    int Tag = 0;

    NotifyEvent OnClick;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

    void SetBounds(int left, int top, int width, int height);
    Rect BoundsRect() const { return bounds(Left, Top, Width, Height); }
    Form& owner() const { return owner_; }

    virtual ControlKind kind() const = 0;
    // Windowed controls (panel, progress bar, edit, button, list boxes) lie above all images
    // and labels, as windows of their own did.
    bool windowed() const;
    // Can take the keyboard focus.
    virtual bool focusable() const { return false; }

    // Runs OnClick (what a left click, or Enter on a focused push button, does).
    virtual void Click();

    // Everything that decides how the control looks; a change of it makes the form repaint
    // the control's old and new rectangle.
    virtual std::string paintKey() const;
    // Brings derived sizes up to date before painting (auto-size).
    virtual void adjustSize() {}

private:
    Form& owner_;
};

} // namespace ui
