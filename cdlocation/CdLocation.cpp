// Reading the CD location section.
#include "cdlocation/CdLocation.h"

#include "platform/Profile.h"
#include "platform/WinPath.h"

namespace cdlocation {

CdLocation readCdLocation(std::string_view defaultDrive, size_t driveLength) {
    // The profile service counts the terminating zero in its buffer.
    CdLocation location;
    location.drive = platform::getProfileString(Section, "Drive", defaultDrive, driveLength + 1);
    location.root =
        platform::winpath::normaliseRoot(platform::getProfileString(Section, "Root", "\\", ViewerValueLength + 1));
    return location;
}

} // namespace cdlocation
