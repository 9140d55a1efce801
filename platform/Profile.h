// WIN.INI profile strings and private INI files, read and written by the Windows rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The value of a key: section and key names without regard to case; the text after the
// first "=" without the blanks around it and without one pair of enclosing quotation marks;
// the default without its trailing blanks when the file, the section or the key is missing
// (also when the file is no regular file or cannot be read); at most bufferSize - 1
// characters (nothing when bufferSize is 0).
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view fileWinPath);
// Replaces the value of an existing key in place, adds a missing key at the end of its
// section and a missing section at the end of the file, creates a missing file; every other
// line stays as it was. Atomic and serialised; a symbolic link is written where it points, a
// writable file in a folder that is not is written in place; nothing is left beside the
// file. A read-only file is not written. A file that begins with the UTF-8 byte order mark
// is read and written as UTF-8.
std::error_code writePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view fileWinPath);

// The same on WIN.INI in the Windows directory.
std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize);
std::error_code writeProfileString(std::string_view section, std::string_view key,
                                   std::string_view value);

} // namespace platform
