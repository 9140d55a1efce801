// A form's window on Windows.
#include "ui/win32/Win32Window.h"

#include <algorithm>
#include <vector>

#include "platform/CodePage.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Painter.h"

namespace ui {

std::wstring wideOf(std::string_view utf8) {
    if (utf8.empty())
        return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(std::max(n, 0)), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

namespace {

std::string utf8Of(const std::wstring& wide) {
    if (wide.empty())
        return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

std::string windowText(HWND hwnd) {
    std::wstring text(size_t(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return platform::fromUtf8(utf8Of(text));
}

COLORREF colorRef(Color c) { return RGB(red(c), green(c), blue(c)); }

constexpr DWORD formStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr wchar_t windowProperty[] = L"orvana.form-window";
constexpr int firstChildId = 100;

// Pictures as system bitmaps, made once per picture version: a form paints the same few
// pictures again and again.
class BitmapCache {
public:
    ~BitmapCache() { clear(); }
    HBITMAP get(const Bitmap& src) {
        auto key = std::make_pair(src.generation(), std::make_pair(src.width(), src.height()));
        if (auto it = bitmaps_.find(key); it != bitmaps_.end())
            return it->second;
        if (bitmaps_.size() >= 64)
            clear();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = src.width();
        info.bmiHeader.biHeight = -src.height();  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap)
            return nullptr;
        auto* out = static_cast<uint8_t*>(bits);
        const uint8_t* in = src.data();
        for (size_t i = 0, n = size_t(src.width()) * src.height(); i < n; ++i, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0;
        }
        ::GdiFlush();
        bitmaps_[key] = bitmap;
        return bitmap;
    }

private:
    void clear() {
        for (auto& [key, bitmap] : bitmaps_)
            ::DeleteObject(bitmap);
        bitmaps_.clear();
    }
    std::map<std::pair<uint64_t, std::pair<int, int>>, HBITMAP> bitmaps_;
};

BitmapCache& bitmapCache() {
    static BitmapCache cache;
    return cache;
}

class GdiPainter : public Painter {
public:
    GdiPainter(HDC dc, const Rect& clip) : dc_(dc) {
        ::SaveDC(dc_);
        ::IntersectClipRect(dc_, clip.Left, clip.Top, clip.Right, clip.Bottom);
    }
    ~GdiPainter() override { ::RestoreDC(dc_, -1); }

    void fillRect(const Rect& r, Color c) override {
        if (r.empty())
            return;
        RECT rc{r.Left, r.Top, r.Right, r.Bottom};
        ::SetDCBrushColor(dc_, colorRef(c));
        ::FillRect(dc_, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    void drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) override {
        Rect s = srcRect.intersect({0, 0, src.width(), src.height()});
        if (s.empty())
            return;
        HBITMAP bitmap = bitmapCache().get(src);
        if (!bitmap)
            return;
        HDC memory = ::CreateCompatibleDC(dc_);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(dc_, x + s.Left - srcRect.Left, y + s.Top - srcRect.Top, s.width(), s.height(), memory, s.Left,
                 s.Top, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    void drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) override {
        std::wstring text = wideOf(utf8);
        RECT rc{r.Left, r.Top, r.Right, r.Bottom};
        HGDIOBJ old = ::SelectObject(dc_, formFont(bold, TextScale));
        ::SetBkMode(dc_, TRANSPARENT);
        ::SetTextColor(dc_, colorRef(c));
        UINT format = DT_TOP | DT_NOPREFIX |
                      (align == Alignment::Center ? DT_CENTER : align == Alignment::RightJustify ? DT_RIGHT : DT_LEFT);
        ::DrawTextW(dc_, text.c_str(), int(text.size()), &rc, format);
        ::SelectObject(dc_, old);
    }
    bool nativeWidgets() const override { return true; }

private:
    HDC dc_;
};

std::vector<Win32Window*>& allWindows() {
    static std::vector<Win32Window*> windows;
    return windows;
}

ShiftState mouseShift(WPARAM keys) {
    return (keys & MK_SHIFT ? ssShift : 0) | (::GetKeyState(VK_MENU) < 0 ? ssAlt : 0) |
           (keys & MK_CONTROL ? ssCtrl : 0) | (keys & MK_LBUTTON ? ssLeft : 0) | (keys & MK_RBUTTON ? ssRight : 0) |
           (keys & MK_MBUTTON ? ssMiddle : 0);
}

int xOf(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int yOf(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// A place of the window's pixels in the form's units, rounded down: a pixel left of or above
// the window (the mouse held outside it) stays outside the form.
int unscaled(int pixels, int scale) { return pixels >= 0 ? pixels / scale : -((-pixels + scale - 1) / scale); }

// The class of a form's window. Another part of the program (the window that receives the
// hand-off of a second start) may have registered the same class name already; either way
// the form's window gets its own procedure once made.
bool ensureClass(const std::string& name) {
    const std::wstring className = wideOf(name);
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

} // namespace

HFONT formFont(bool bold, int scale) {
    static std::map<std::pair<bool, int>, HFONT> fonts;
    scale = std::max(1, scale);
    HFONT& font = fonts[{bold, scale}];
    if (!font)
        font = ::CreateFontW(-11 * scale, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             L"MS Shell Dlg 2");
    return font;
}

Win32Window::Win32Window(Form& form) : form_(form), scale_(std::max(1, application().Scale)) {
    ensureClass(form_.ClassName);
    RECT rc = pixels({0, 0, form_.ClientWidth, form_.ClientHeight});
    ::AdjustWindowRectEx(&rc, formStyle, FALSE, 0);
    // No creation data: a procedure registered with the class by someone else sees a window
    // that is not its own and leaves it to the default handling.
    hwnd_ = ::CreateWindowExW(0, wideOf(form_.ClassName).c_str(), wideOf(platform::toUtf8(form_.Caption)).c_str(),
                              formStyle, CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd_) {
        ::SetPropW(hwnd_, windowProperty, this);
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    }
    allWindows().push_back(this);
}

Win32Window::~Win32Window() {
    allWindows().erase(std::remove(allWindows().begin(), allWindows().end(), this), allWindows().end());
    if (hwnd_) {
        ::RemovePropW(hwnd_, windowProperty);
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(::DefWindowProcW));
        ::DestroyWindow(hwnd_);
    }
    if (icon_)
        ::DestroyIcon(icon_);
    if (bufferDc_) {
        ::SelectObject(bufferDc_, oldBuffer_);
        ::DeleteObject(buffer_);
        ::DeleteDC(bufferDc_);
    }
}

Form* Win32Window::formOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = ::GetParent(h))
        for (Win32Window* w : allWindows())
            if (w->hwnd_ == h)
                return &w->form_;
    return nullptr;
}

Control* Win32Window::controlOf(HWND child) const {
    for (auto& [control, h] : children_)
        if (h == child)
            return control;
    return nullptr;
}

void Win32Window::fitBuffer() {
    const int width = std::max(form_.ClientWidth, 1) * scale_, height = std::max(form_.ClientHeight, 1) * scale_;
    if (bufferDc_ && bufferWidth_ == width && bufferHeight_ == height)
        return;
    HDC screen = ::GetDC(nullptr);
    if (!bufferDc_) {
        bufferDc_ = ::CreateCompatibleDC(screen);
    } else {
        ::SelectObject(bufferDc_, oldBuffer_);
        ::DeleteObject(buffer_);
    }
    bufferWidth_ = width;
    bufferHeight_ = height;
    buffer_ = ::CreateCompatibleBitmap(screen, bufferWidth_, bufferHeight_);
    oldBuffer_ = ::SelectObject(bufferDc_, buffer_);
    ::ReleaseDC(nullptr, screen);
    GdiPainter painter(bufferDc_, {0, 0, bufferWidth_, bufferHeight_});
    ScaledPainter scaled(painter, scale_);
    paintForm(scaled, form_, {0, 0, bufferWidth_ / scale_, bufferHeight_ / scale_});
}

void Win32Window::show() {
    if (!hwnd_)
        return;
    syncAll();
    ::SetWindowTextW(hwnd_, wideOf(platform::toUtf8(form_.Caption)).c_str());
    if (!::IsWindowVisible(hwnd_)) {
        RECT rc = pixels({0, 0, form_.ClientWidth, form_.ClientHeight});
        ::AdjustWindowRectEx(&rc, formStyle, FALSE, 0);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        int x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
        bool onTop = form_.FormStyle == FormStyle::StayOnTop;
        ::SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_TOP, x, y, w, h, SWP_NOACTIVATE);
        if (!form_.Icon.empty() && !icon_) {
            ICONINFO info{};
            info.fIcon = TRUE;
            info.hbmColor = bitmapCache().get(form_.Icon);
            info.hbmMask = ::CreateBitmap(form_.Icon.width(), form_.Icon.height(), 1, 1, nullptr);
            icon_ = ::CreateIconIndirect(&info);
            ::DeleteObject(info.hbmMask);
            if (icon_) {
                ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
                ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
            }
        }
    }
    fitBuffer();
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::UpdateWindow(hwnd_);
}

void Win32Window::hide() {
    if (hwnd_)
        ::ShowWindow(hwnd_, SW_HIDE);
}

void Win32Window::raise() {
    if (hwnd_ && ::IsWindowVisible(hwnd_)) {
        ::BringWindowToTop(hwnd_);
        ::SetForegroundWindow(hwnd_);
    }
}

void Win32Window::restore() {
    if (hwnd_ && ::IsIconic(hwnd_))
        ::ShowWindow(hwnd_, SW_RESTORE);
    raise();
}

void Win32Window::invalidate(const Rect& r) {
    if (r.empty())
        return;
    fitBuffer();
    RECT rc = pixels(r);
    {
        GdiPainter painter(bufferDc_, {rc.left, rc.top, rc.right, rc.bottom});
        ScaledPainter scaled(painter, scale_);
        paintForm(scaled, form_, r);
    }
    if (hwnd_)
        ::InvalidateRect(hwnd_, &rc, FALSE);
}

void Win32Window::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    fitBuffer();
    RECT rc = pixels(bounds(x, y, srcRect.width(), srcRect.height()));
    {
        GdiPainter painter(bufferDc_, {rc.left, rc.top, rc.right, rc.bottom});
        ScaledPainter(painter, scale_).drawBitmap(x, y, src, srcRect);
    }
    if (hwnd_)
        ::InvalidateRect(hwnd_, &rc, FALSE);
}

Color Win32Window::pixel(int x, int y) const {
    x *= scale_;
    y *= scale_;
    if (!bufferDc_ || x < 0 || y < 0 || x >= bufferWidth_ || y >= bufferHeight_)
        return clBlack;
    COLORREF c = ::GetPixel(bufferDc_, x, y);
    return rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void Win32Window::focus(Control* c) {
    if (!c)
        return;
    if (HWND child = childFor(*c))
        ::SetFocus(child);
}

void Win32Window::syncAll() {
    for (Control* c : form_.controls())
        if (c->windowed())
            controlChanged(*c);
}

LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* window = static_cast<Win32Window*>(::GetPropW(hwnd, windowProperty));
    if (!window)
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return window->handle(msg, wParam, lParam);
}

namespace {

struct EndpointSearch {
    HWND formWindow;
    wchar_t className[256];
    HWND found;
};

// EnumThreadWindows calls back with the system's calling convention, which a lambda lacks on
// 32-bit Windows.
BOOL CALLBACK findEndpoint(HWND hwnd, LPARAM data) {
    auto* s = reinterpret_cast<EndpointSearch*>(data);
    wchar_t name[256] = {};
    if (hwnd == s->formWindow || Win32Window::formOf(hwnd) || !::GetClassNameW(hwnd, name, 256) ||
        std::wstring_view(name) != s->className)
        return TRUE;
    s->found = hwnd;
    return FALSE;
}

// The other window of this thread with the form window's class and caption: the one that
// receives a second start's hand-off. A second start may find either window, so the form's
// window passes the program's own messages on to it.
HWND endpointBeside(HWND formWindow) {
    EndpointSearch search{formWindow, {}, nullptr};
    if (!::GetClassNameW(formWindow, search.className, 256))
        return nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), findEndpoint, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

LRESULT Win32Window::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd_, &ps);
        if (bufferDc_)
            ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                     ps.rcPaint.bottom - ps.rcPaint.top, bufferDc_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        ::EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the buffer covers the whole client area
    case WM_MOUSEMOVE:
        form_.mouseMove(mouseShift(wParam), unscaled(xOf(lParam), scale_), unscaled(yOf(lParam), scale_));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // The window keeps the mouse while a button is down, so a button pressed on an
        // image sees the release even outside the window.
        ::SetCapture(hwnd_);
        MouseButton button = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK   ? MouseButton::Right
                             : msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK ? MouseButton::Middle
                                                                                : MouseButton::Left;
        bool twice = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
        form_.mouseDown(button, mouseShift(wParam) | (twice ? ssDouble : 0), unscaled(xOf(lParam), scale_),
                        unscaled(yOf(lParam), scale_));
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && ::GetCapture() == hwnd_)
            ::ReleaseCapture();
        MouseButton button = msg == WM_RBUTTONUP   ? MouseButton::Right
                             : msg == WM_MBUTTONUP ? MouseButton::Middle
                                                   : MouseButton::Left;
        form_.mouseUp(button, mouseShift(wParam), unscaled(xOf(lParam), scale_), unscaled(yOf(lParam), scale_));
        return 0;
    }
    case WM_CLOSE:
        application().guard([&] { form_.closeBox(); });
        return 0;
    case WM_COMMAND:
        if (lParam)
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        break;
    }
    if (msg >= WM_USER)
        if (HWND endpoint = endpointBeside(hwnd_))
            return ::SendMessageW(endpoint, msg, wParam, lParam);
    return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

HWND Win32Window::childFor(Control& c) {
    if (auto it = children_.find(&c); it != children_.end())
        return it->second;
    if (!hwnd_)
        return nullptr;
    const wchar_t* windowClass = nullptr;
    DWORD style = WS_CHILD | WS_TABSTOP, exStyle = 0;
    switch (c.kind()) {
    case ControlKind::Edit:
        windowClass = L"EDIT";
        style |= ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Button:
        windowClass = L"BUTTON";
        style |= BS_PUSHBUTTON;
        break;
    case ControlKind::DirectoryListBox:
        windowClass = L"LISTBOX";
        style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::DriveComboBox:
        windowClass = L"COMBOBOX";
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        break;
    default:
        return nullptr;  // painted by the form
    }
    int id = firstChildId + int(children_.size());
    RECT rc = childPixels(c);
    HWND child = ::CreateWindowExW(exStyle, windowClass, L"", style, rc.left, rc.top, rc.right - rc.left,
                                   rc.bottom - rc.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
    if (child) {
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(formFont(false, scale_)), FALSE);
        children_[&c] = child;
    }
    return child;
}

void Win32Window::command(int /*id*/, int code, HWND child) {
    Control* c = controlOf(child);
    if (!c || updating_)
        return;
    switch (c->kind()) {
    case ControlKind::Edit:
        if (code == EN_CHANGE) {
            std::string text = windowText(child);
            application().guard([&] { static_cast<Edit*>(c)->SetText(text); });
        }
        break;
    case ControlKind::Button:
        if (code == BN_CLICKED)
            application().guard([&] { c->Click(); });
        break;
    case ControlKind::DirectoryListBox: {
        auto* list = static_cast<DirectoryListBox*>(c);
        int index = int(::SendMessageW(child, LB_GETCURSEL, 0, 0));
        if (code == LBN_DBLCLK)
            application().guard([&] { list->OpenItem(index); });
        else if (code == LBN_SELCHANGE)
            list->ItemIndex = index;
        break;
    }
    case ControlKind::DriveComboBox:
        if (code == CBN_SELCHANGE) {
            auto* box = static_cast<DriveComboBox*>(c);
            int index = int(::SendMessageW(child, CB_GETCURSEL, 0, 0));
            std::vector<char> drives = box->Drives();
            if (index >= 0 && index < int(drives.size()))
                application().guard([&] { box->SetDrive(drives[size_t(index)]); });
            // A refused drive leaves the box showing the old one.
            controlChanged(*box);
        }
        break;
    default:
        break;
    }
}

void Win32Window::controlChanged(Control& c) {
    HWND child = childFor(c);
    if (!child)
        return;
    updating_ = true;
    RECT rc = childPixels(c);
    ::MoveWindow(child, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    ::EnableWindow(child, c.Enabled);
    switch (c.kind()) {
    case ControlKind::Edit: {
        auto& edit = static_cast<Edit&>(c);
        if (windowText(child) != edit.Text())
            ::SetWindowTextW(child, wideOf(platform::toUtf8(edit.Text())).c_str());
        break;
    }
    case ControlKind::Button:
        ::SetWindowTextW(child, wideOf(platform::toUtf8(static_cast<Button&>(c).Caption)).c_str());
        break;
    case ControlKind::DirectoryListBox: {
        auto& list = static_cast<DirectoryListBox&>(c);
        ::SendMessageW(child, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(child, LB_RESETCONTENT, 0, 0);
        for (const auto& item : list.Items()) {
            std::wstring line = std::wstring(size_t(item.level) * 3, L' ') + (item.open ? L"[" : L" ") +
                                wideOf(platform::toUtf8(item.text)) + (item.open ? L"]" : L"");
            ::SendMessageW(child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        ::SendMessageW(child, LB_SETCURSEL, WPARAM(list.ItemIndex), 0);
        ::SendMessageW(child, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(child, nullptr, TRUE);
        break;
    }
    case ControlKind::DriveComboBox: {
        auto& box = static_cast<DriveComboBox&>(c);
        ::SendMessageW(child, CB_RESETCONTENT, 0, 0);
        int shown = -1, i = 0;
        for (char d : box.Drives()) {
            std::wstring text = wideOf(DriveComboBox::driveText(d));
            ::SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (d == box.Drive())
                shown = i;
            ++i;
        }
        ::SendMessageW(child, CB_SETCURSEL, WPARAM(shown), 0);
        break;
    }
    default:
        break;
    }
    ::ShowWindow(child, c.Visible ? SW_SHOWNA : SW_HIDE);
    updating_ = false;
}

} // namespace ui
