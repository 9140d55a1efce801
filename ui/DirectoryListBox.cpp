// Folder list box: the open path from the root down, then the current folder's sub-folders.
#include "ui/DirectoryListBox.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "ui/Backend.h"
#include "ui/DriveComboBox.h"
#include "ui/Form.h"
#include "ui/NativeWidgets.h"
#include "ui/Painter.h"

namespace ui {
namespace {

// Each drive keeps the folder last chosen on it, as DOS kept a current folder per drive.
// Kept per machine, so two machines (or two tests) never share it.
std::map<std::string, std::string>& driveFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}
std::string driveKey(char drive) {
    return platform::machineIdentity() + "|" + char(platform::lowerChar(drive));
}

std::string normalise(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    if (path.size() >= 2 && path[1] == ':')
        path[0] = platform::upperChar(path[0]);
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() == 2 && path[1] == ':')
        path += '\\';
    return path;
}

std::vector<std::string> components(const std::string& dir) {
    std::vector<std::string> parts;
    size_t start = 3;  // after "C:\"
    while (start < dir.size()) {
        size_t end = dir.find('\\', start);
        if (end == std::string::npos)
            end = dir.size();
        if (end > start)
            parts.push_back(dir.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

std::string DirectoryListBox::currentFolderOf(char drive) {
    auto it = driveFolders().find(driveKey(drive));
    if (it != driveFolders().end())
        return it->second;
    std::string own = normalise(platform::currentDirectory());
    if (!own.empty() && platform::sameText(own.substr(0, 1), std::string(1, drive)))
        return own;
    return std::string(1, platform::upperChar(drive)) + ":\\";
}

DirectoryListBox::DirectoryListBox(Form& owner, std::string name) : Control(owner, std::move(name)) {
    directory_ = currentFolderOf('c');
    readItems();
}

void DirectoryListBox::SetDirectory(std::string winPath) {
    std::string dir = normalise(std::move(winPath));
    if (dir.size() < 3 || dir[1] != ':' || dir == directory_)
        return;
    directory_ = dir;
    driveFolders()[driveKey(dir[0])] = dir;
    readItems();
    if (driveBox_) {
        driveBox_->drive_ = platform::lowerChar(dir[0]);
        driveBox_->invalidate();
    }
    if (owner().peer())
        owner().peer()->controlChanged(*this);
    if (OnChange)
        OnChange(this);
}

void DirectoryListBox::Update() {
    readItems();
    if (owner().peer())
        owner().peer()->controlChanged(*this);
}

void DirectoryListBox::OpenItem(int index) {
    if (index < 0 || index >= int(items_.size()))
        return;
    SetDirectory(items_[size_t(index)].path);
}

bool DirectoryListBox::KeyDown(int key) {
    int last = int(items_.size()) - 1;
    switch (key) {
    case VK_RETURN:
        OpenItem(ItemIndex);
        return true;
    case VK_UP: ItemIndex = std::max(0, ItemIndex - 1); break;
    case VK_DOWN: ItemIndex = std::min(last, ItemIndex + 1); break;
    case VK_HOME: ItemIndex = std::min(0, last); break;
    case VK_END: ItemIndex = last; break;
    default: return false;
    }
    if (owner().peer())
        owner().peer()->controlChanged(*this);
    return true;
}

Rect DirectoryListBox::itemRect(int index) const {
    return {Left + 2, Top + 2 + index * ItemHeight, Left + Width - 2, Top + 2 + (index + 1) * ItemHeight};
}

int DirectoryListBox::itemAt(int y) const { return (y - 2) / std::max(1, ItemHeight); }

std::string DirectoryListBox::itemLine(const Item& item) const {
    return std::string(size_t(item.level) * 3, ' ') + (item.open ? "[" : " ") + platform::toUtf8(item.text) +
           (item.open ? "]" : "");
}

void DirectoryListBox::mouseDown(MouseButton button, ShiftState shift, int, int y) {
    if (button != MouseButton::Left)
        return;
    int index = itemAt(y);
    if (shift & ssDouble)
        OpenItem(index);
    else if (index >= 0 && index < int(items_.size()))
        ItemIndex = index;
}

void DirectoryListBox::paint(Painter& p) const {
    Rect r = BoundsRect();
    p.sunkenBox(r, clWindow);
    for (int i = 0; i < int(items_.size()); ++i) {
        Rect line = itemRect(i);
        if (line.Bottom > r.Bottom)
            break;
        bool selected = i == ItemIndex;
        if (selected)
            p.fillRect(line, clHighlight);
        line.Left += 4 + items_[size_t(i)].level * 8;
        p.drawText(line, platform::toUtf8(items_[size_t(i)].text), Alignment::LeftJustify, false,
                   selected ? clWhite : clBlack);
    }
}

void DirectoryListBox::addNative(NativeWidgets& widgets) { widgets.add(*this); }

void DirectoryListBox::readItems() {
    invalidate();
    items_.clear();
    std::string root = directory_.substr(0, 3);
    items_.push_back({root, root, 0, true});
    std::string path = root;
    int level = 0;
    for (const std::string& part : components(directory_)) {
        path += (path.back() == '\\' ? "" : "\\") + part;
        items_.push_back({part, path, ++level, true});
    }
    ItemIndex = int(items_.size()) - 1;
    std::vector<platform::FolderEntry> entries;
    if (platform::listFolder(directory_, platform::faDirectory, false, entries))
        return;  // an unreadable folder shows no sub-folders, as an empty one would
    std::vector<std::string> names;
    for (const auto& e : entries)
        if ((e.attributes & platform::faDirectory) && e.name != "." && e.name != "..")
            names.push_back(e.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::upperCase(a) < platform::upperCase(b);
    });
    for (const auto& n : names)
        items_.push_back({n, path + (path.back() == '\\' ? "" : "\\") + n, level + 1, false});
}

} // namespace ui
