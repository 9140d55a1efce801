// What the OS tells a starting program: whether windows can be shown, and its arguments.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Whether the user's session has a display that windows can appear on.
bool hasDisplay();

// The program's arguments after the program name, as code page 1250 texts. On Linux each
// argument is UTF-8 and one that begins with "/" is a Linux path, given as its Windows
// path through the machine's drives, and a relative path is resolved against the current
// folder; on Windows the command line in the ANSI code page is
// split by the Windows command-line rules.
std::vector<std::string> programArguments(int argc, char** argv);

} // namespace platform
