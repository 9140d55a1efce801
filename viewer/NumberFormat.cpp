// Sizes as the window shows them.
#include "viewer/NumberFormat.h"

#include <cmath>
#include <stdexcept>

#include "platform/CodePage.h"

std::string FormatBajtu(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e18)
        throw std::range_error("number out of range");
    long long whole = std::llround(value);
    bool negative = whole < 0;
    std::string digits = std::to_string(negative ? -whole : whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    static const std::string unit = platform::fromUtf8(" bajtů");
    return (negative ? "-" : "") + grouped + unit;
}
