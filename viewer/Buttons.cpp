// The image buttons of TForm1: hover and pressed looks drawn on the window canvas, the normal
// look copied back from the background picture, and the hover marks kept in each Tag.
#include <initializer_list>

#include "viewer/Main.h"

namespace {

// One image button: its control, its looks and whether its command is available now.
struct ImageButton {
    ui::Control* control;
    const ui::Image* hoverLook;
    const ui::Image* pressedLook;
    bool enabled;
};

ImageButton Inst(TForm1& f) { return {f.inst, f.ins_f, f.ins_d, !f.SetupCommand.empty()}; }
ImageButton Cop(TForm1& f) { return {f.cop, f.copy_f, f.copy_d, f.CopyEnabled}; }
ImageButton Spust(TForm1& f) { return {f.spust, f.spust_f, f.spust_d, !f.RunCommand.empty()}; }
ImageButton Konec(TForm1& f) { return {f.konec, f.konec_f, f.konec_d, true}; }
ImageButton B1(TForm1& f) { return {f.b1, f.b1_f, f.b1_d, f.CopyEnabled}; }

// The normal look: the button's rectangle of the background, which lies at 0, 0. Only the
// control's rectangle comes back; what a larger look drew beside it stays until a repaint.
void Release(TForm1& f, const ImageButton& b) {
    if (b.enabled)
        f.Canvas.copyRect(b.control->BoundsRect(), f.background->Picture, b.control->BoundsRect());
}

void Press(TForm1& f, const ImageButton& b) {
    if (b.enabled)
        f.Canvas.draw(b.control->Left, b.control->Top, b.pressedLook->Picture);
}

// Restores the buttons whose hover look is up, in the order given, and clears their marks.
void ClearHover(TForm1& f, std::initializer_list<ImageButton> buttons) {
    for (const ImageButton& b : buttons)
        if (b.control->Tag == 1) {
            Release(f, b);
            b.control->Tag = 0;
        }
}

// The hover look is drawn once per mark; the neighbours are cleared after it, also when the
// button itself is disabled.
void Hover(TForm1& f, const ImageButton& b, std::initializer_list<ImageButton> neighbours) {
    if (b.enabled) {
        if (b.control->Tag != 1)
            f.Canvas.draw(b.control->Left, b.control->Top, b.hoverLook->Picture);
        b.control->Tag = 1;
    }
    ClearHover(f, neighbours);
}

} // namespace

void TForm1::backgroundMouseMove(ui::Object*, ui::ShiftState, int, int) {
    ClearHover(*this, {B1(*this), Cop(*this), Inst(*this), Spust(*this), Konec(*this)});
}

void TForm1::instMouseMove(ui::Object*, ui::ShiftState, int, int) { Hover(*this, Inst(*this), {Cop(*this)}); }
void TForm1::copMouseMove(ui::Object*, ui::ShiftState, int, int) {
    Hover(*this, Cop(*this), {Inst(*this), Spust(*this)});
}
void TForm1::spustMouseMove(ui::Object*, ui::ShiftState, int, int) {
    Hover(*this, Spust(*this), {Cop(*this), Konec(*this)});
}
void TForm1::konecMouseMove(ui::Object*, ui::ShiftState, int, int) { Hover(*this, Konec(*this), {Spust(*this)}); }
// b1 lies apart from the lower buttons: only the background clears it.
void TForm1::b1MouseMove(ui::Object*, ui::ShiftState, int, int) { Hover(*this, B1(*this), {}); }

void TForm1::instMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Press(*this, Inst(*this)); }
void TForm1::copMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Press(*this, Cop(*this)); }
void TForm1::spustMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Press(*this, Spust(*this)); }
void TForm1::konecMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Press(*this, Konec(*this)); }
void TForm1::b1MouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Press(*this, B1(*this)); }

// A release leaves the hover mark at 1, so the hover look is not drawn again until a move
// elsewhere has cleared it.
void TForm1::instMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Release(*this, Inst(*this)); }
void TForm1::copMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Release(*this, Cop(*this)); }
void TForm1::spustMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Release(*this, Spust(*this)); }
void TForm1::konecMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Release(*this, Konec(*this)); }
void TForm1::b1MouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) { Release(*this, B1(*this)); }
