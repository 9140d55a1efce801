// GDI painter: rectangles with the device context's brush, pictures through a cache of
// system bitmaps, texts in the form font.
#include "ui/win32/GdiPainter.h"

#include <map>
#include <string>
#include <utility>

#include "ui/win32/FormClass.h"
#include "platform/win32/Wide.h"

namespace ui {
namespace {

COLORREF colorRef(Color c) { return RGB(red(c), green(c), blue(c)); }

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

} // namespace

HBITMAP cachedBitmap(const Bitmap& src) {
    static BitmapCache cache;
    return cache.get(src);
}

GdiPainter::GdiPainter(HDC dc, const Rect& clip) : dc_(dc) {
    ::SaveDC(dc_);
    ::IntersectClipRect(dc_, clip.Left, clip.Top, clip.Right, clip.Bottom);
}

GdiPainter::~GdiPainter() { ::RestoreDC(dc_, -1); }

void GdiPainter::fillRect(const Rect& r, Color c) {
    if (r.empty())
        return;
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    ::SetDCBrushColor(dc_, colorRef(c));
    ::FillRect(dc_, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

void GdiPainter::drawBitmap(int x, int y, const Bitmap& src, const Rect& srcRect) {
    Rect s = srcRect.intersect({0, 0, src.width(), src.height()});
    if (s.empty())
        return;
    HBITMAP bitmap = cachedBitmap(src);
    if (!bitmap)
        return;
    HDC memory = ::CreateCompatibleDC(dc_);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(dc_, x + s.Left - srcRect.Left, y + s.Top - srcRect.Top, s.width(), s.height(), memory, s.Left, s.Top,
             SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void GdiPainter::drawText(const Rect& r, std::string_view utf8, Alignment align, bool bold, Color c) {
    std::wstring text = platform::win32::wideOfUtf8(utf8);
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    HGDIOBJ old = ::SelectObject(dc_, formFont(bold, TextScale));
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, colorRef(c));
    UINT format = DT_TOP | DT_NOPREFIX |
                  (align == Alignment::Center ? DT_CENTER : align == Alignment::RightJustify ? DT_RIGHT : DT_LEFT);
    ::DrawTextW(dc_, text.c_str(), int(text.size()), &rc, format);
    ::SelectObject(dc_, old);
}

} // namespace ui
