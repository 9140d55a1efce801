// The portable rule of listings: which entries an attribute mask lets through.
#include "platform/Files.h"

namespace platform {

bool listingIncludes(uint32_t attributes, uint32_t mask) {
    // Only these four bits exclude an entry; read-only and archive never do.
    constexpr uint32_t excluding = faHidden | faSysFile | faVolumeID | faDirectory;
    return (attributes & excluding & ~mask) == 0;
}

} // namespace platform
