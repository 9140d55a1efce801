// The CD location section of WIN.INI: where the CD's content lies (Drive and Root), written
// by the launcher and read by the viewer and the setup program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cdlocation {

// The section of the Windows profile that holds the CD location, the Windows version and the
// viewer's target base folder.
inline constexpr std::string_view Section = "Orvana";

// The longest Drive and Root the viewer reads: the profile service cuts longer values.
inline constexpr size_t ViewerValueLength = 126;
// The setup program reads the drive as at most two characters; an empty one means that the
// CD's launcher did not start it.
inline constexpr size_t SetupDriveLength = 2;

struct CdLocation {
    std::string drive;  // the drive letter
    std::string root;   // the content folder on it, normalised ("\", "\tavo\")

    // Drive + ":" + Root, the prefix that makes a CD-relative path absolute.
    std::string path() const { return drive + ":" + root; }
};

// Drive as the profile gives it (defaultDrive when missing, cut to driveLength characters)
// and Root normalised, "\" when missing.
CdLocation readCdLocation(std::string_view defaultDrive, size_t driveLength);

// The viewer's reading: Drive "D" when missing.
inline CdLocation viewerCdLocation() { return readCdLocation("D", ViewerValueLength); }
// The setup program's reading: Drive empty when missing.
inline CdLocation setupCdLocation() { return readCdLocation("", SetupDriveLength); }

} // namespace cdlocation
