// Looks up an embedded picture by name.
#include "assets/Pictures.h"

#include "assets/PictureTable.h"

namespace assets {

std::span<const unsigned char> picture(std::string_view name)
{
    for (std::size_t i = 0; i < pictureCount; ++i) {
        const PictureEntry& entry = pictureTable[i];
        if (entry.name == name)
            return {entry.data, entry.size};
    }
    return {};
}

} // namespace assets
