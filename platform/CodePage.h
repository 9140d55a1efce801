// Code page 1250 inside, UTF-8 at the edge; letter case of code page 1250 texts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 text of a code page 1250 string.
std::string toUtf8(std::string_view cp1250);
// Code page 1250 string of a UTF-8 text; a character that the code page lacks, or a byte
// that is no valid UTF-8, becomes "?".
std::string fromUtf8(std::string_view utf8);
// Whether the text is ASCII alone: then it is the same bytes in code page 1250 and in UTF-8.
bool isAscii(std::string_view text);

char upperChar(char c);  // letters of code page 1250, accented ones included
char lowerChar(char c);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// Equal without regard to letter case (code page 1250).
bool sameText(std::string_view a, std::string_view b);

} // namespace platform
