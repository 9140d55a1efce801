// Case-blind lookup of names in a folder, with a small per-process cache of folder listings
// so that creating many files in one folder does not read the folder again for each file;
// and a cache of whole folder paths resolved without case, so that the files of a folder
// named in other letter case do not walk the path again each.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A folder path resolved without regard to case: the folder on disk, and the folders whose
// listings chose one of its names.
struct ResolvedFolder {
    std::string onDisk;
    std::vector<std::string> chosenIn;
};
// What `given` (a Linux path made of the names as given) resolved to when it was remembered,
// while every folder of chosenIn still has the identity and modification time it had then:
// an entry added to or removed from such a folder (an exact name that would now win) makes
// the path be resolved anew. Whether onDisk itself still exists is the caller's to check.
std::optional<ResolvedFolder> resolvedFolder(const std::string& given);
void rememberResolved(const std::string& given, ResolvedFolder folder);
void forgetResolved(const std::string& given);

} // namespace platform::posix
