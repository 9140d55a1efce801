// The window pictures, compiled into the program so that the viewer is one file on the CD.
#pragma once

#include <span>
#include <string_view>

namespace assets {

// The bytes of the BMP file assets/<name>.bmp ("background", "copy_f", "icon", ...);
// an empty span for a name that has no picture.
std::span<const unsigned char> picture(std::string_view name);

} // namespace assets
