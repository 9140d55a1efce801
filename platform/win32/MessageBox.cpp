// Message boxes on Windows: the system's message box without owner window.
#include "platform/MessageBox.h"

#include <windows.h>

#include <string>

#include "Wide.h"

namespace platform {

MessageBoxResult systemMessageBox(std::string_view text, std::string_view caption,
                                  MessageBoxButtons buttons, MessageBoxIcon icon) {
    UINT type = buttons == MessageBoxButtons::YesNo ? MB_YESNO : MB_OK;
    if (icon == MessageBoxIcon::Information)
        type |= MB_ICONINFORMATION;
    else if (icon == MessageBoxIcon::Error)
        type |= MB_ICONERROR;
    int answer = ::MessageBoxW(nullptr, win32::wide(text).c_str(), win32::wide(caption).c_str(), type);
    switch (answer) {
    case IDOK: return MessageBoxResult::Ok;
    case IDYES: return MessageBoxResult::Yes;
    case IDNO: return MessageBoxResult::No;
    default:
        // No box could be shown (no desktop): the question is asked on the console instead
        // of being answered for the user.
        return consoleMessageBox(text, caption, buttons, icon);
    }
}

} // namespace platform
