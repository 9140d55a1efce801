// Win32 adapters of the native kinds: EDIT, BUTTON, LISTBOX and a drop-down COMBOBOX.
#include "ui/win32/Win32NativeWidgets.h"

#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/win32/FormClass.h"
#include "platform/win32/Wide.h"

namespace ui {
namespace {

using platform::win32::wide;
using platform::win32::wideOfUtf8;

constexpr int firstChildId = 100;
// Room for the open list below a drop-down box.
constexpr int dropDownHeight = 200;

// The child's text in code page 1250.
std::string windowText(HWND hwnd) {
    std::wstring text(size_t(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return platform::win32::narrow(text);
}

class Win32Edit : public Win32Native {
public:
    using Win32Native::Win32Native;

private:
    Edit& edit() const { return static_cast<Edit&>(control_); }
    void fill() override {
        if (windowText(child_) != edit().Text())
            ::SetWindowTextW(child_, wide(edit().Text()).c_str());
    }
    void command(int code) override {
        if (code != EN_CHANGE)
            return;
        std::string text = windowText(child_);
        application().guard([&] { edit().SetText(text); });
    }
};

class Win32Button : public Win32Native {
public:
    using Win32Native::Win32Native;

private:
    void fill() override { ::SetWindowTextW(child_, wide(static_cast<Button&>(control_).Caption).c_str()); }
    void command(int code) override {
        if (code == BN_CLICKED)
            application().guard([&] { control_.Click(); });
    }
};

class Win32FolderList : public Win32Native {
public:
    using Win32Native::Win32Native;

private:
    DirectoryListBox& list() const { return static_cast<DirectoryListBox&>(control_); }
    void fill() override {
        ::SendMessageW(child_, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(child_, LB_RESETCONTENT, 0, 0);
        for (const auto& item : list().Items()) {
            std::wstring line = wideOfUtf8(list().itemLine(item));
            ::SendMessageW(child_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        ::SendMessageW(child_, LB_SETCURSEL, WPARAM(list().ItemIndex), 0);
        ::SendMessageW(child_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(child_, nullptr, TRUE);
    }
    void command(int code) override {
        int index = int(::SendMessageW(child_, LB_GETCURSEL, 0, 0));
        if (code == LBN_DBLCLK)
            application().guard([&] { list().OpenItem(index); });
        else if (code == LBN_SELCHANGE)
            list().ItemIndex = index;
    }
};

class Win32DriveBox : public Win32Native {
public:
    using Win32Native::Win32Native;

private:
    DriveComboBox& box() const { return static_cast<DriveComboBox&>(control_); }
    int extraHeight() const override { return dropDownHeight; }
    void fill() override {
        ::SendMessageW(child_, CB_RESETCONTENT, 0, 0);
        int shown = -1, i = 0;
        for (char d : box().Drives()) {
            std::wstring text = wideOfUtf8(DriveComboBox::driveText(d));
            ::SendMessageW(child_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (d == box().Drive())
                shown = i;
            ++i;
        }
        ::SendMessageW(child_, CB_SETCURSEL, WPARAM(shown), 0);
    }
    void command(int code) override {
        if (code != CBN_SELCHANGE)
            return;
        int index = int(::SendMessageW(child_, CB_GETCURSEL, 0, 0));
        std::vector<char> drives = box().Drives();
        if (index >= 0 && index < int(drives.size()))
            application().guard([&] { box().SetDrive(drives[size_t(index)]); });
        // A refused drive leaves the box showing the old one.
        box().owner().peer()->controlChanged(box());
    }
};

} // namespace

RECT Win32Native::place(const Control& c, ScaleFactor scale, int extraHeight) {
    Rect r = scale.pixels(bounds(c.Left, c.Top, c.Width, c.Height + extraHeight));
    return {r.Left, r.Top, r.Right, r.Bottom};
}

void Win32Native::rescale(ScaleFactor scale) {
    scale_ = scale;
    ::SendMessageW(child_, WM_SETFONT, reinterpret_cast<WPARAM>(formFont(false, scale_.factor)), FALSE);
    update();
}

void Win32Native::update() {
    RECT rc = place(control_, scale_, extraHeight());
    ::MoveWindow(child_, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    ::EnableWindow(child_, control_.Enabled);
    fill();
    ::ShowWindow(child_, control_.Visible ? SW_SHOWNA : SW_HIDE);
}

HWND Win32NativeWidgets::create(const Control& c, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                                int extraHeight) {
    int id = firstChildId + int(made_.size());
    RECT rc = Win32Native::place(c, scale_, extraHeight);
    HWND child = ::CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_TABSTOP | style, rc.left, rc.top,
                                   rc.right - rc.left, rc.bottom - rc.top, parent_,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
    if (child)
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(formFont(false, scale_.factor)), FALSE);
    return child;
}

template <class Adapter, class Kind>
void Win32NativeWidgets::make(Kind& control, HWND child) {
    if (child)
        made_[&control] = std::make_unique<Adapter>(control, child, scale_);
}

void Win32NativeWidgets::add(Edit& edit) {
    make<Win32Edit>(edit, create(edit, L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 0));
}

void Win32NativeWidgets::add(Button& button) {
    make<Win32Button>(button, create(button, L"BUTTON", BS_PUSHBUTTON, 0, 0));
}

void Win32NativeWidgets::add(DirectoryListBox& list) {
    make<Win32FolderList>(
        list, create(list, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE, 0));
}

void Win32NativeWidgets::add(DriveComboBox& box) {
    make<Win32DriveBox>(box, create(box, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0, dropDownHeight));
}

} // namespace ui
