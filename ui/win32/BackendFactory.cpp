// The one factory of backends on Windows: system windows when a window can be made,
// headless otherwise (a service, or Wine without a graphics driver).
#include "ui/Backend.h"
#include "ui/headless/HeadlessBackend.h"
#include "ui/win32/Win32Backend.h"

namespace ui {

std::unique_ptr<Backend> makeBackend(BackendKind kind) {
    if (kind == BackendKind::Auto)
        kind = Win32Backend::available() ? BackendKind::Win32 : BackendKind::Headless;
    if (kind == BackendKind::Win32 || kind == BackendKind::Fltk)
        return std::make_unique<Win32Backend>();
    return std::make_unique<HeadlessBackend>();
}

} // namespace ui
