// The one factory of backends.
#include "platform/Program.h"
#include "ui/Backend.h"
#include "ui/fltk/FltkBackend.h"
#include "ui/headless/HeadlessBackend.h"

namespace ui {

std::unique_ptr<Backend> makeBackend(BackendKind kind) {
    if (kind == BackendKind::Auto) {
        // A display that no server answers counts as none: the programs then work as they do
        // without a display instead of being ended by the window library.
        kind = platform::hasDisplay() && FltkBackend::displayReachable() ? BackendKind::Fltk
                                                                          : BackendKind::Headless;
    }
    if (kind == BackendKind::Fltk)
        return std::make_unique<FltkBackend>();
    return std::make_unique<HeadlessBackend>();
}

} // namespace ui
