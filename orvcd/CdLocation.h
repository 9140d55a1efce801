// The launcher's portable part: its options, the CD among candidate folders, and the CD
// location section of WIN.INI that it writes for the viewer and the setup program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cdlocation/CdLocation.h"

namespace orvcd {

struct Options {
    std::string drive;        // --drive: the one drive to look at; empty: every CD drive
    std::string root = "\\";  // --root: the folder of the CD content on the drive
    std::string windows = "32";
    bool setup = true;        // false with --no-setup: the setup program is not run
    bool help = false, version = false;
    std::string cdFolder;     // the CD folder given; empty: the CD is looked for
    std::string error;        // a usage error for the user; empty when the options are sound
};

// The options of the Windows launcher (code page 1250 arguments after the program name).
// A CD folder gives Drive and Root itself, so it takes neither --drive nor --root.
Options parseOptions(const std::vector<std::string>& args);

// The drive letter upper case, the root normalised.
using CdLocation = cdlocation::CdLocation;

// Drive and Root of a CD folder given as a full Windows path ("E:\", "D:\cd\tavo"); nothing
// for a path without a drive letter (a network path), which the CD location cannot name.
std::optional<CdLocation> locationOf(std::string_view folder);

// Whether a folder holds the CD: its start page index.htm and the folder data, in any letter
// case.
bool holdsCd(const std::string& folder);

// The CD chosen among candidate folders. Those that hold the CD count; one is taken as it
// is; of several, the first one the user accepts when asked. `chosen` is empty when none
// holds the CD (`found` 0) or the user accepted none.
struct Choice {
    std::string chosen;
    size_t found = 0;
};
Choice chooseCd(const std::vector<std::string>& candidates,
                const std::function<bool(const std::string&)>& holds,
                const std::function<bool(const std::string&)>& accept);

// Writes the section [Orvana] with Drive, Root and Windows where the programs read it as
// this user; the first failure, and the key it concerns.
std::error_code writeCdLocation(const CdLocation& location, const std::string& windows,
                                std::string& failedKey);

} // namespace orvcd
