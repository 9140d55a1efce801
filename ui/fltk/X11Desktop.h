// What a form's window asks of the X desktop beyond FLTK's calls: staying on top, coming
// to the front with the focus, and ending the desktop's startup notification.
#pragma once

#include "platform/posix/Activation.h"

class Fl_Window;

namespace ui {

// Asks the window manager to keep the shown window above every other window.
void setStayOnTop(Fl_Window* w);
// Asks the window manager to leave the shown window out of the taskbar.
void skipTaskbar(Fl_Window* w);
// The window was just shown with its client area centred: once the window manager tells the
// size of its frame, moves it so that the frame is centred instead.
void centreFrame(Fl_Window* w);
// The desktop that started this process waits for its first window (a busy pointer, a
// launch entry in a panel): told it is there, once. Programs this one starts are no part
// of it.
void completeOwnStartup(Fl_Window* w);
// Asks the window manager to give the window the focus, as the answer to a user's action
// at the activation's time; the activation's startup notification ends with it.
void activateWindow(Fl_Window* w, const platform::posix::Activation& activation);

} // namespace ui
