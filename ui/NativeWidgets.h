// The native widgets a window backend makes for the controls it does not paint: one maker
// per kind, which each such control calls for itself (Control::addNative).
#pragma once

namespace ui {

class Button;
class DirectoryListBox;
class DriveComboBox;
class Edit;

class NativeWidgets {
public:
    virtual ~NativeWidgets() = default;
    virtual void add(Edit& edit) = 0;
    virtual void add(Button& button) = 0;
    virtual void add(DirectoryListBox& list) = 0;
    virtual void add(DriveComboBox& box) = 0;
};

} // namespace ui
