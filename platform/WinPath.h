// Windows path rules as pure functions: "\" separators, drive letters, name and folder parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::winpath {

// The text from the last "." on, provided no "\" or ":" follows that "."; else "".
std::string extractFileExt(std::string_view path);
bool hasFileExtension(std::string_view path);
// The text after the last "\" or ":" (the whole path when it has neither).
std::string extractFileName(std::string_view path);
// The text up to and including the last "\" or ":" ("" when there is none).
std::string extractFilePath(std::string_view path);
std::string includeTrailingBackslash(std::string_view path);
std::string excludeTrailingBackslash(std::string_view path);
// Drive letter of "X:..." in lower case, or 0.
char driveOf(std::string_view path);
// "\" appended when missing, then "\" put in front when missing; "" becomes "\".
std::string normaliseRoot(std::string_view root);

// Whether `path` is `folder` or lies below it, without regard to letter case (code page
// 1250). The folder is taken with its trailing "\" whether or not it is given, so E:\data
// does not lie inside E:\da.
bool liesInside(std::string_view path, std::string_view folder);
// The per-user copy that Windows keeps of a file in its Windows directory for programs that
// predate user rights: localAppData + "\VirtualStore" + the path without its drive
// ("C:\WINDOWS\win.ini" gives localAppData + "\VirtualStore\WINDOWS\win.ini"). "" for a
// path outside the Windows directory, or when localAppData is empty.
std::string virtualStorePath(std::string_view path, std::string_view windowsDirectory,
                             std::string_view localAppData);
// A Windows parameter text split into arguments by the Windows command-line rules
// (blanks separate, double quotes group, backslashes before a quote escape it).
std::vector<std::string> splitCommandLine(std::string_view text);

} // namespace platform::winpath
