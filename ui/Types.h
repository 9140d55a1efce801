// Small value types and event signatures shared by every part of the form layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ui {

// A rectangle as the old form library kept it: right and bottom are exclusive.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool empty() const { return Right <= Left || Bottom <= Top; }
    bool contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    Rect intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};
inline Rect bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// How a window shows the form's units (those of scale 1) in its pixels: every edge of the form
// lands on the pixel nearest to it at the factor, so neighbouring areas meet without a gap or
// an overlap, also at factors like 1.25 or 1.5.
struct ScaleFactor {
    double factor = 1;
    bool whole() const { return factor == static_cast<double>(static_cast<int>(factor)); }
    // The pixel where a place (an edge) of the form's units lands.
    int px(int units) const;
    Rect pixels(const Rect& r) const { return {px(r.Left), px(r.Top), px(r.Right), px(r.Bottom)}; }
    // The unit a pixel belongs to: the one whose pixels [px(u), px(u + 1)) hold it.
    int units(int pixel) const;
    // The units that cover a rectangle of pixels, one covered in part included whole.
    Rect unitsCovering(const Rect& pixels) const;
    // A font size (or any length that is no place of the form) at the factor.
    int size(int units) const;
};

// The widest a message box gets, so that it fits a 640 x 480 screen; longer texts wrap.
constexpr int maxMessageBoxWidth = 600;

// A scale factor the user set ("2", "1.5", "1,25"), from `least` to 8, or 0 for anything else
// (unset, empty, "x"). Read without the locale, which may write its decimals with a comma.
double scaleSetting(std::string_view text, double least = 1);
// The scale the windows use on a work area of that many pixels: `wanted`, but never so large
// that the widest message box and a window of 400 rows would not fit it; from 1 to 8.
double fitScale(double wanted, int workWidth, int workHeight);

// 0x00RRGGBB.
using Color = uint32_t;
constexpr Color clBlack = 0x000000;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clBtnFace = 0xC0C0C0;
constexpr Color clBtnShadow = 0x808080;
constexpr Color clHighlight = 0x000080;
constexpr Color clWindow = 0xFFFFFF;
constexpr uint8_t red(Color c) { return (c >> 16) & 0xFF; }
constexpr uint8_t green(Color c) { return (c >> 8) & 0xFF; }
constexpr uint8_t blue(Color c) { return c & 0xFF; }
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return (Color(r) << 16) | (Color(g) << 8) | b; }

enum class MouseButton { Left, Right, Middle };

// Shift state of keys and mouse buttons, a set of these bits.
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                     ssDouble = 64;

// Windows virtual key codes the programs look at; letters and digits are their upper-case
// ASCII codes.
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32,
              VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
              VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112;

// Common base of forms, controls and the application: the sender of every event.
class Object {
public:
    virtual ~Object() = default;
};

using NotifyEvent = std::function<void(Object* Sender)>;
// X and Y are relative to the control that receives the event.
using MouseEvent = std::function<void(Object* Sender, MouseButton Button, ShiftState Shift, int X, int Y)>;
using MouseMoveEvent = std::function<void(Object* Sender, ShiftState Shift, int X, int Y)>;
// Setting Key to 0 swallows the key: the focused control does not receive it afterwards.
using KeyEvent = std::function<void(Object* Sender, int& Key, ShiftState Shift)>;

} // namespace ui
