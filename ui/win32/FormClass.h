// What every form's window shares on Windows: its window class and the form font.
#pragma once

#include <string>

#include "ui/Types.h"
// After the form layer's headers: the system's VK_ macros would hide its key constants (of
// the same values).
#include <windows.h>

namespace ui {

// Registers the window class of a form's windows unless it is registered already. Another
// part of the program (the window that receives the hand-off of a second start) may have
// registered the same class name; either way the form's window gets its own procedure once
// made.
bool ensureFormClass(const std::string& name);

// The form font (8 point sans serif) at a scale, made once per size in pixels: the dialog
// face of today's Windows, which every Windows and Wine has with a real bold face (older
// bitmap faces draw no bold there).
HFONT formFont(bool bold, double scale = 1);

} // namespace ui
