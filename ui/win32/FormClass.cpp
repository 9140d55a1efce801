// The window class of forms and the form font.
#include "ui/win32/FormClass.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/win32/Wide.h"

namespace ui {

bool ensureFormClass(const std::string& name) {
    const std::wstring className = platform::win32::wideOfUtf8(name);
    WNDCLASSW existing{};
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (::GetClassInfoW(instance, className.c_str(), &existing))
        return true;
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = className.c_str();
    return ::RegisterClassW(&windowClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT formFont(bool bold, double scale) {
    static std::map<std::pair<bool, int>, HFONT> fonts;
    const int height = ScaleFactor{std::max(1.0, scale)}.size(11);
    HFONT& font = fonts[{bold, height}];
    if (!font)
        font = ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             L"MS Shell Dlg 2");
    return font;
}

} // namespace ui
