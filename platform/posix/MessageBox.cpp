// Message boxes on Linux: the form layer installs its window form; without it, the console.
#include "platform/MessageBox.h"

namespace platform {

MessageBoxResult systemMessageBox(std::string_view text, std::string_view caption,
                                  MessageBoxButtons buttons, MessageBoxIcon icon) {
    return consoleMessageBox(text, caption, buttons, icon);
}

} // namespace platform
