// The one factory of backends on Windows: no window backend yet, so every kind is headless.
#include "ui/Backend.h"
#include "ui/headless/HeadlessBackend.h"

namespace ui {

std::unique_ptr<Backend> makeBackend(BackendKind /*kind*/) { return std::make_unique<HeadlessBackend>(); }

} // namespace ui
