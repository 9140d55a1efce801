// The table of embedded pictures that the build generates from assets/*.bmp.
#pragma once

#include <cstddef>
#include <string_view>

namespace assets {

struct PictureEntry {
    std::string_view name;  // file name without ".bmp"
    const unsigned char* data;
    std::size_t size;
};

extern const PictureEntry pictureTable[];
extern const std::size_t pictureCount;

} // namespace assets
