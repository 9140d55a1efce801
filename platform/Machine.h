// The machine the programs run on, as Windows paths (code page 1250): its drive letters, the
// Windows directory, the current folder and the folder of the running program.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Lower-case letters of the machine's drives, in alphabetical order.
std::vector<char> driveLetters();

// The Windows directory, with its trailing "\" ("C:\WINDOWS\").
std::string windowsDirectory();

// Windows path of the current folder, without a trailing "\" except at a drive's root; ""
// when it cannot be told.
std::string currentDirectory();

// A text that names the machine whose drives the Windows paths refer to: state kept per
// drive (a current folder) must not leak from one machine to another. Two machines of one
// process never share it.
std::string machineIdentity();

// The path of a file as the user's own tools name it, for advice printed to the user: its
// Linux path (UTF-8) on Linux, the Windows path itself on Windows.
std::string userPath(const std::string& windowsPath);

// A path as a window shows it: on Linux, a path that the programs carry in its exact form,
// because the code page cannot spell it, is shown as its Windows path ("?" for the letters
// the code page lacks); any other path is shown as it is.
std::string shownPath(const std::string& path);

// Windows path of the folder that holds the running program, with its trailing "\"; "" when
// it cannot be told. The programs find the CD they were started from through it.
std::string programFolder();

} // namespace platform
