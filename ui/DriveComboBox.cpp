// Drive box: the drive letters of the machine folder, linked to a folder list box.
#include "ui/DriveComboBox.h"

#include <algorithm>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "ui/Backend.h"
#include "ui/DirectoryListBox.h"
#include "ui/Form.h"
#include "ui/NativeWidgets.h"
#include "ui/Painter.h"

namespace ui {

DriveComboBox::DriveComboBox(Form& owner, std::string name) : Control(owner, std::move(name)) {}

std::vector<char> DriveComboBox::Drives() const { return platform::driveLetters(); }

std::string DriveComboBox::driveText(char letter) {
    return std::string(1, platform::lowerChar(letter)) + ":";
}

void DriveComboBox::SetDrive(char letter) {
    char drive = platform::lowerChar(letter);
    if (drive == drive_)
        return;
    auto drives = Drives();
    if (std::find(drives.begin(), drives.end(), drive) == drives.end())
        throw std::runtime_error("I/O error 21: drive " + driveText(drive) + " is not ready");
    drive_ = drive;
    invalidate();
    if (dirList_)
        dirList_->SetDirectory(DirectoryListBox::currentFolderOf(drive));
    if (owner().peer())
        owner().peer()->controlChanged(*this);
    if (OnChange)
        OnChange(this);
}

void DriveComboBox::SetDirList(DirectoryListBox* list) {
    if (dirList_)
        dirList_->driveBox_ = nullptr;
    dirList_ = list;
    if (list) {
        list->driveBox_ = this;
        drive_ = platform::lowerChar(list->Directory()[0]);
        invalidate();
    }
}

void DriveComboBox::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.sunkenBox(r, clWindow);
    p.drawText({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom}, driveText(drive_), Alignment::LeftJustify, false,
               clBlack);
}

void DriveComboBox::addNative(NativeWidgets& widgets) { widgets.add(*this); }

} // namespace ui
