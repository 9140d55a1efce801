// FLTK adapters of the native kinds: an input, a button, a hold browser and a choice.
#include "ui/fltk/FltkNativeWidgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>

#include <string>

#include "platform/CodePage.h"
#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"

namespace ui {
namespace {

class FltkEdit : public FltkNative {
public:
    FltkEdit(Edit& edit, ScaleFactor scale) : FltkNative(edit, new Fl_Input(edit.Left, edit.Top, edit.Width, edit.Height), scale) {
        widget_->when(FL_WHEN_CHANGED);
        widget_->callback(changed, this);
    }

private:
    Fl_Input* input() const { return static_cast<Fl_Input*>(widget_); }
    void fill() override {
        std::string text = platform::toUtf8(static_cast<Edit&>(control_).Text());
        if (text != input()->value())
            input()->value(text.c_str());
        input()->textsize(scale_.size(11));
    }
    static void changed(Fl_Widget*, void* data) {
        auto* self = static_cast<FltkEdit*>(data);
        std::string text = platform::fromUtf8(self->input()->value());
        application().guard([&] { static_cast<Edit&>(self->control_).SetText(text); });
    }
};

class FltkButton : public FltkNative {
public:
    FltkButton(Button& button, ScaleFactor scale)
        : FltkNative(button, new Fl_Button(button.Left, button.Top, button.Width, button.Height), scale) {
        widget_->callback(pressed, this);
    }

private:
    void fill() override { widget_->copy_label(platform::toUtf8(static_cast<Button&>(control_).Caption).c_str()); }
    static void pressed(Fl_Widget*, void* data) {
        auto* self = static_cast<FltkButton*>(data);
        application().guard([&] { self->control_.Click(); });
    }
};

class FltkFolderList : public FltkNative {
public:
    FltkFolderList(DirectoryListBox& list, ScaleFactor scale)
        : FltkNative(list, new Fl_Hold_Browser(list.Left, list.Top, list.Width, list.Height), scale) {
        widget_->when(FL_WHEN_RELEASE_ALWAYS);
        widget_->callback(picked, this);
    }

private:
    Fl_Hold_Browser* browser() const { return static_cast<Fl_Hold_Browser*>(widget_); }
    DirectoryListBox& list() const { return static_cast<DirectoryListBox&>(control_); }
    void fill() override {
        browser()->clear();
        browser()->textsize(scale_.size(11));
        for (const auto& item : list().Items()) {
            // "@." stops the browser reading formatting codes from folder names.
            std::string line = "@." + list().itemLine(item);
            browser()->add(line.c_str());
        }
        if (list().ItemIndex >= 0)
            browser()->value(list().ItemIndex + 1);
    }
    static void picked(Fl_Widget*, void* data) {
        auto* self = static_cast<FltkFolderList*>(data);
        int index = self->browser()->value() - 1;
        // A double-click opens; the arrow keys only move the highlight (Enter is taken before
        // the widget sees it, see the key routing).
        bool open = Fl::event() == FL_RELEASE && Fl::event_clicks() > 0;
        application().guard([&] {
            if (open)
                self->list().OpenItem(index);
            else
                self->list().ItemIndex = index;
        });
    }
};

class FltkDriveBox : public FltkNative {
public:
    FltkDriveBox(DriveComboBox& box, ScaleFactor scale)
        : FltkNative(box, new Fl_Choice(box.Left, box.Top, box.Width, box.Height), scale) {
        widget_->callback(picked, this);
    }

private:
    Fl_Choice* choice() const { return static_cast<Fl_Choice*>(widget_); }
    DriveComboBox& box() const { return static_cast<DriveComboBox&>(control_); }
    void fill() override {
        choice()->clear();
        choice()->textsize(scale_.size(11));
        int shown = -1, i = 0;
        for (char d : box().Drives()) {
            choice()->add(DriveComboBox::driveText(d).c_str());
            if (d == box().Drive())
                shown = i;
            ++i;
        }
        if (shown >= 0)
            choice()->value(shown);
    }
    static void picked(Fl_Widget*, void* data) {
        auto* self = static_cast<FltkDriveBox*>(data);
        const char* text = self->choice()->text();
        if (text && *text)
            application().guard([&] { self->box().SetDrive(text[0]); });
        // A refused drive leaves the box showing the old one.
        self->box().owner().peer()->controlChanged(self->box());
    }
};

} // namespace

FltkNative::FltkNative(Control& control, Fl_Widget* widget, ScaleFactor scale)
    : control_(control), widget_(widget), scale_(scale) {
    widget_->labelsize(scale_.size(11));
}

void FltkNative::update() {
    Control& c = control_;
    const Rect r = scale_.pixels(c.BoundsRect());
    widget_->resize(r.Left, r.Top, r.width(), r.height());
    c.Visible ? widget_->show() : widget_->hide();
    c.Enabled ? widget_->activate() : widget_->deactivate();
    fill();
    widget_->redraw();
}

void FltkNativeWidgets::add(Edit& edit) { made_[&edit] = std::make_unique<FltkEdit>(edit, scale_); }
void FltkNativeWidgets::add(Button& button) { made_[&button] = std::make_unique<FltkButton>(button, scale_); }
void FltkNativeWidgets::add(DirectoryListBox& list) { made_[&list] = std::make_unique<FltkFolderList>(list, scale_); }
void FltkNativeWidgets::add(DriveComboBox& box) { made_[&box] = std::make_unique<FltkDriveBox>(box, scale_); }

} // namespace ui
