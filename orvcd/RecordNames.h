// The names of an image's directory records as the image holds them, before a reader joins
// them into paths; and any name made fit to print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvcd {

// Reads `size` bytes at `offset` of the image into `buffer`; false when the image ends first.
using ImageRead = std::function<bool(uint64_t offset, void* buffer, size_t size)>;

// Looks at the name of every directory record of every tree of the image (its ISO 9660
// names, Joliet names and Rock Ridge names) for a "/" or a NUL: a joined path cannot show
// them, and "sub/x" in the root would become x in the folder sub. The error, or "". Each
// folder is read once; folders that together claim more than the image holds refuse it too.
std::string checkRecordNames(const ImageRead& read, uint64_t imageSize);

// The name as it may be printed on a terminal: control characters (C0, DEL, C1), "\" and
// bytes that are not UTF-8 as \xNN escapes.
std::string printableName(std::string_view name);

} // namespace orvcd
