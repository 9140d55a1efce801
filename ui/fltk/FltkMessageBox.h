// Message boxes as small windows of their own. They do not block the program's other
// windows: a nested loop runs until the box is answered.
#pragma once

#include <string_view>

#include "platform/MessageBox.h"
#include "ui/Types.h"

class Fl_Window;

namespace ui {

platform::MessageBoxResult fltkMessageBox(std::string_view text, std::string_view caption,
                                          platform::MessageBoxButtons buttons, platform::MessageBoxIcon icon);

// Puts the open message boxes back on top: called whenever a form's window is raised, so a
// box never ends up beneath the window it reports on.
void raiseMessageBoxes();

// Tells the window manager that `window` is a dialog of `owner` (when given and shown): no
// minimise or maximise, kept above its owner only, and out of the taskbar when it has that
// owner. Call right after the window is shown.
void markAsDialog(Fl_Window* window, Fl_Window* owner);

// The X class of the program's windows: the application's, or `fallback` when it has none.
const char* windowClassOr(const char* fallback);

} // namespace ui
