// The desktop's file types on Windows: the browsers' settings and the registry's classes are
// the desktop's own, and the setup program writes those already.
#include "platform/Desktop.h"

namespace platform {

std::error_code declareDesktopFileType(const DesktopFileType&) { return {}; }

std::vector<std::string> declareBrowserFileType(const DesktopFileType&) { return {}; }

} // namespace platform
