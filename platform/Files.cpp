// The portable rules of listings: which entries an attribute mask lets through, and which
// names stand for no entry.
#include "platform/Files.h"

namespace platform {

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

bool listingIncludes(uint32_t attributes, uint32_t mask) {
    // Only these four bits exclude an entry; read-only and archive never do.
    constexpr uint32_t excluding = faHidden | faSysFile | faVolumeID | faDirectory;
    return (attributes & excluding & ~mask) == 0;
}

} // namespace platform
