// A folder list box: the root of the drive, each ancestor, the current folder (open), then
// its sub-folders indented. Paths are Windows paths in code page 1250.
#pragma once

#include <vector>

#include "ui/Control.h"

namespace ui {

class DriveComboBox;

class DirectoryListBox : public Control {
public:
    DirectoryListBox(Form& owner, std::string name);
    NotifyEvent OnChange;
    int ItemHeight = 16;

    struct Item {
        std::string text;   // shown text: "C:\" for the root, else the folder's name
        std::string path;   // the folder's full path
        int level = 0;      // indentation step
        bool open = false;  // root, ancestors and the current folder
    };

    // The current folder: "C:\" for a root, "C:\GAMES\Demo" below it (no trailing "\").
    const std::string& Directory() const { return directory_; }
    // Moves to a folder; the drive letter is shown upper-case, a trailing "\" is dropped
    // (not from a root). When it changes, the folder list is read anew, the drive becomes
    // that drive's current folder, a linked drive box shows its drive, and OnChange runs.
    void SetDirectory(std::string winPath);
    // Reads the sub-folders of the current folder again.
    void Update();

    const std::vector<Item>& Items() const { return items_; }
    // The highlighted entry (the current folder unless the user moved the highlight).
    Look<int> ItemIndex{*this, -1};
    // What a double-click (or Enter) on entry `index` does: moves to that folder.
    void OpenItem(int index);
    // A key while the list has the focus: Enter opens the highlighted entry (as a
    // double-click does); the arrow keys, Home and End move the highlight. True when the key
    // was the list's. The real window's list widget moves its highlight itself, but Enter
    // comes here on every backend, so both behave alike.
    bool KeyDown(int key) override;
    KeyRoute keyRoute(int key) const override { return key == VK_RETURN ? KeyRoute::Itself : KeyRoute::Widget; }
    // A left click highlights the entry under it; a double-click opens it.
    void mouseDown(MouseButton button, ShiftState shift, int x, int y) override;

    // The rows: ItemHeight pixels each, from 2 pixels inside the frame. itemRect is the row of
    // entry `index` on the form; itemAt the entry at y (relative to the list), which may be
    // no entry at all.
    Rect itemRect(int index) const;
    int itemAt(int y) const;
    // The line a list widget shows for an entry (UTF-8): indented by its level, an open
    // folder in brackets.
    std::string itemLine(const Item& item) const;

    DriveComboBox* driveBox() const { return driveBox_; }

    bool focusable() const override { return true; }
    void paint(Painter& p) const override;
    bool native() const override { return true; }
    void addNative(NativeWidgets& widgets) override;

    // The per-drive "current folder" of this machine folder, which a drive change returns to
    // (initially the drive's root; the process's own folder on its drive).
    static std::string currentFolderOf(char drive);

private:
    friend class DriveComboBox;
    void readItems();
    std::string directory_;
    std::vector<Item> items_;
    DriveComboBox* driveBox_ = nullptr;
};

} // namespace ui
