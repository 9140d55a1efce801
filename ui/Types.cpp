// Rectangle arithmetic.
#include "ui/Types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace ui {

Rect Rect::intersect(const Rect& o) const {
    Rect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    if (r.empty())
        return {};
    return r;
}

int ScaleFactor::px(int units) const { return static_cast<int>(std::floor(units * factor + 0.5)); }

int ScaleFactor::units(int pixel) const {
    // px(u) <= pixel < px(u + 1) holds exactly for u < (pixel + 0.5) / factor <= u + 1.
    return static_cast<int>(std::ceil((pixel + 0.5) / factor)) - 1;
}

Rect ScaleFactor::unitsCovering(const Rect& pixels) const {
    if (pixels.empty())
        return {};
    return {units(pixels.Left), units(pixels.Top), units(pixels.Right - 1) + 1, units(pixels.Bottom - 1) + 1};
}

int ScaleFactor::size(int units) const { return std::max(1, px(units)); }

double scaleSetting(std::string_view text, double least) {
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    double n = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    return !number.empty() && error == std::errc() && end == number.data() + number.size() && n >= least && n <= 8
               ? n
               : 0;
}

double fitScale(double wanted, int workWidth, int workHeight) {
    double scale = std::min({wanted, double(workWidth) / maxMessageBoxWidth, double(workHeight) / 400});
    return std::clamp(scale, 1.0, 8.0);
}

} // namespace ui
