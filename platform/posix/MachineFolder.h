// The machine folder that plays the Windows machine on Linux, and the mapping between
// Windows paths (code page 1250) and Linux paths (UTF-8). Only the Linux layer sees these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Machine.h"

namespace platform {

// ORVANA_PREFIX, else $XDG_DATA_HOME/orvana, else ~/.local/share/orvana. The layout
// (dosdevices/ with c: and z:, drive_c/windows/) is created on the first use of each folder.
// Read anew at every call, so a test may point ORVANA_PREFIX at a folder of its own.
std::string machineFolder();

// Linux folder of a drive, or nothing when the drive does not exist.
std::optional<std::string> driveFolder(char letter);

// Makes the drive `letter` a link to the folder `target`. A link to another folder is
// replaced in one step (nobody finds the drive missing meanwhile) and `previous` receives
// that folder; a link to `target` made meanwhile by another run is taken as it is. A drive
// that is not a link is left alone: std::errc::file_exists.
std::error_code linkDrive(char letter, const std::string& target, std::string& previous);

// Linux path of a Windows path: through the drive's link, "\" as "/", each component that
// does not exist under its exact name replaced by the one that matches it without regard to
// case; components that do not exist at all keep the name as given. A path without a drive
// is taken relative to the current folder. Nothing when the drive does not exist.
std::optional<std::string> toLinuxPath(std::string_view winPath);
// Windows path of a Linux path, through the drive whose folder is the longest prefix of the
// real path (z: covers everything).
std::string toWindowsPath(std::string_view linuxPath);

// A Linux path that code page 1250 cannot spell (bytes that are not UTF-8, letters the code
// page lacks) has no Windows path that leads back to it: its "?" would name another file or
// none. The programs carry such a path in its exact form, "\\?\" and the absolute Linux path
// byte for byte, which toLinuxPath gives back (as its real path, and only inside the machine's
// drives, as any other path) and shownPath shows as its Windows path.
std::string exactPath(const std::string& linuxPath);
// Whether a path is such an exact form; `linuxPath` receives the Linux path.
bool isExactPath(std::string_view path, std::string* linuxPath = nullptr);

} // namespace platform
