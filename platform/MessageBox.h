// Message boxes: a window where there is a display (supplied by the form layer), else a line
// on standard error, and for a question one line read from standard input.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information, Error };
enum class MessageBoxResult { Ok, Yes, No };

// Shows a message box without owner window and returns how it was closed. Texts are code
// page 1250.
MessageBoxResult messageBox(std::string_view text, std::string_view caption,
                            MessageBoxButtons buttons = MessageBoxButtons::Ok,
                            MessageBoxIcon icon = MessageBoxIcon::None);

// The console form: "caption: text" on standard error; a Yes/No question answers Yes to a
// line of y, yes, a or ano in any case, No to anything else and to the end of input.
MessageBoxResult consoleMessageBox(std::string_view text, std::string_view caption,
                                   MessageBoxButtons buttons, MessageBoxIcon icon);

// How many message boxes are open at this moment (a box in a window waits in a loop of its
// own, during which other events run).
int openMessageBoxes();
// Called after a message box has closed and no other is open; empty: nothing is called.
void setMessageBoxClosedHandler(std::function<void()> handler);

// The OS's own form, used while no handler is installed: the console form on Linux; on
// Windows the system's message box, or the console form where none can be shown.
MessageBoxResult systemMessageBox(std::string_view text, std::string_view caption,
                                  MessageBoxButtons buttons, MessageBoxIcon icon);

using MessageBoxHandler = std::function<MessageBoxResult(
    std::string_view text, std::string_view caption, MessageBoxButtons, MessageBoxIcon)>;
// Replaces the form that messageBox uses (the form layer installs its window form; tests
// install a recorder). An empty handler restores the OS's own form. Returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
