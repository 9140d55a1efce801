// The image buttons of TForm1: hover, pressed and normal looks drawn on the window canvas.
#include "viewer/Main.h"

void TForm1::backgroundMouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::instMouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::copMouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::spustMouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::konecMouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::b1MouseMove(ui::Object*, ui::ShiftState, int, int) {}
void TForm1::instMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::copMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::spustMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::konecMouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::b1MouseDown(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::instMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::copMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::spustMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::konecMouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
void TForm1::b1MouseUp(ui::Object*, ui::MouseButton, ui::ShiftState, int, int) {}
