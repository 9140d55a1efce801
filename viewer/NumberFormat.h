// Sizes as the window shows them: no decimals, thousands separated by ",", then " bajtů".
#pragma once

#include <string>

// The text of "%.0n bajtů" with "," as the thousands separator, in code page 1250, e.g.
// "1,234,567 bajtů". Throws std::range_error for a value that is not a finite number.
std::string FormatBajtu(double value);
