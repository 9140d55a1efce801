// Message boxes as small windows of their own. They do not block the program's other
// windows: a nested loop runs until the box is answered.
#pragma once

#include <string_view>

#include "platform/MessageBox.h"

namespace ui {

platform::MessageBoxResult fltkMessageBox(std::string_view text, std::string_view caption,
                                          platform::MessageBoxButtons buttons, platform::MessageBoxIcon icon);

} // namespace ui
