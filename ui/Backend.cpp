// What the window backends share: texts measured at the windows' scale.
#include "ui/Backend.h"

#include <algorithm>
#include <cmath>

namespace ui {

Size WindowBackend::textSize(std::string_view utf8, bool bold) const {
    const double k = std::max(1.0, application().Scale);
    const Size px = measuredPixels(utf8, bold, k);
    return {static_cast<int>(std::ceil(px.width / k - 1e-9)), static_cast<int>(std::ceil(px.height / k - 1e-9))};
}

} // namespace ui
