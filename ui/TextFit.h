// Fitting a text to a width: cut with an ellipsis where it does not fit, or broken into lines.
// Texts are UTF-8 here and are only ever cut between characters.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Where a text that does not fit loses its characters.
enum class Ellipsis {
    Clip,     // nowhere: the text is clipped at the edge
    AtStart,  // at the start, keeping the end (a path keeps the name of its item)
    AtEnd     // at the end, keeping the start (a name keeps its beginning)
};

// The width of a text in pixels.
using MeasureText = std::function<int(std::string_view utf8)>;

// The text itself when it fits `width`; otherwise as many characters as fit beside an
// ellipsis, taken from the end (AtStart) or from the start (AtEnd). With Clip, the text itself.
std::string fitText(std::string_view utf8, int width, Ellipsis where, const MeasureText& measure);

// Lines no wider than `width`: broken at blanks, and inside a word that is wider than a line
// on its own (a long path), so that nothing runs past the edge. Line breaks in the text stay.
std::vector<std::string> wrapText(std::string_view utf8, int width, const MeasureText& measure);

} // namespace ui
