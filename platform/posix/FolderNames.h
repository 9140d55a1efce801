// Case-blind lookup of names in a folder, with a small per-process cache of folder listings
// so that creating many files in one folder does not read the folder again for each file.
#pragma once

#include <optional>
#include <string>

namespace platform::posix {

// The entry of `folder` whose name equals `name` without regard to case (code page 1250);
// the first one the listing yields when several do. Both are UTF-8 Linux names. A name that
// code page 1250 cannot spell is never found this way: it matches only itself.
std::optional<std::string> findWithoutCase(const std::string& folder, const std::string& name);

// This process has just created (or renamed into place) `linuxPath`, or removed (renamed away)
// the entry at `linuxPath`: the cached listing of its folder follows the change instead of
// being read again. Call right after the change succeeded.
void noteAdded(const std::string& linuxPath);
void noteRemoved(const std::string& linuxPath);

} // namespace platform::posix
