// A drive box listing the machine folder's drive letters; linked to a folder list box, a
// drive change moves the list to the current folder of that drive.
#pragma once

#include <vector>

#include "ui/Control.h"

namespace ui {

class DirectoryListBox;

class DriveComboBox : public Control {
public:
    DriveComboBox(Form& owner, std::string name);
    NotifyEvent OnChange;

    // Lower-case letter of the shown drive.
    char Drive() const { return drive_; }
    // Shows another drive (letter in any case). Setting the drive already shown changes
    // nothing. Otherwise the linked list box moves to that drive's current folder (its
    // OnChange runs first), then OnChange of this box runs. A drive that does not exist
    // throws std::runtime_error and changes nothing.
    void SetDrive(char letter);
    // Links a folder list box (both ways); nullptr unlinks.
    void SetDirList(DirectoryListBox* list);
    DirectoryListBox* DirList() const { return dirList_; }

    // The drive letters offered, read anew from the machine folder.
    std::vector<char> Drives() const;
    // Text shown for a drive, e.g. "c:".
    static std::string driveText(char letter);

    void paint(Painter& p) const override;
    bool native() const override { return true; }
    void addNative(NativeWidgets& widgets) override;
    bool focusable() const override { return true; }

private:
    friend class DirectoryListBox;
    char drive_ = 'c';
    DirectoryListBox* dirList_ = nullptr;
};

} // namespace ui
