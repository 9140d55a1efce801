// Ellipses and line breaks by measured width.
#include "ui/TextFit.h"

namespace ui {
namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offsets where characters begin, with the text's end last.
std::vector<size_t> characterStarts(std::string_view s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if (!continuation(s[i]))
            starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

} // namespace

std::string fitText(std::string_view utf8, int width, Ellipsis where, const MeasureText& measure) {
    if (where == Ellipsis::Clip || measure(utf8) <= width)
        return std::string(utf8);
    std::vector<size_t> starts = characterStarts(utf8);
    size_t chars = starts.size() - 1;
    // The most characters that fit beside the ellipsis, found by halving.
    auto shown = [&](size_t n) {
        return where == Ellipsis::AtEnd ? std::string(utf8.substr(0, starts[n])) + std::string(ellipsis)
                                      : std::string(ellipsis) + std::string(utf8.substr(starts[chars - n]));
    };
    size_t low = 0, high = chars;
    while (low < high) {
        size_t mid = (low + high + 1) / 2;
        if (measure(shown(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return shown(low);
}

std::vector<std::string> wrapText(std::string_view utf8, int width, const MeasureText& measure) {
    std::vector<std::string> lines;
    size_t paragraphStart = 0;
    while (paragraphStart <= utf8.size()) {
        size_t paragraphEnd = utf8.find('\n', paragraphStart);
        if (paragraphEnd == std::string_view::npos)
            paragraphEnd = utf8.size();
        std::string_view rest = utf8.substr(paragraphStart, paragraphEnd - paragraphStart);
        if (rest.empty())
            lines.emplace_back();
        while (!rest.empty()) {
            std::vector<size_t> starts = characterStarts(rest);
            // The longest run of characters that fits, then back to the last blank in it.
            size_t fit = 1;
            while (fit + 1 < starts.size() && measure(rest.substr(0, starts[fit + 1])) <= width)
                ++fit;
            size_t cut = starts[fit];
            if (cut < rest.size()) {
                size_t blank = rest.substr(0, cut + 1).find_last_of(' ');
                if (blank != std::string_view::npos && blank > 0)
                    cut = blank;
            }
            std::string_view line = rest.substr(0, cut);
            while (!line.empty() && line.back() == ' ')
                line.remove_suffix(1);
            lines.emplace_back(line);
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
        }
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

} // namespace ui
