// The user's cache folder of unpacked images, reached through held descriptors only, and
// the folders of unpackings under way in it, each locked by the run that unpacks into it.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/posix/UniqueFd.h"

namespace orvcd {

// Opens the cache folder (an absolute path), making missing folders for the user alone. Each
// folder on the way is opened relative to the one above it, without following links (links
// in the path as given are resolved first, so a link swapped meanwhile makes the open fail).
// Folders above the cache folder must belong to the user or root and be writable by nobody
// else unless sticky; the cache folder must be the user's own, writable by nobody else, and
// is made 0700. -1 with `error` when not.
platform::posix::UniqueFd openCacheFolder(const std::string& path, std::string& error);

// "" when a folder of this owner and mode is the user's own and nobody else may write to it;
// else why not, naming it as `shown`.
std::string checkOwnFolder(const std::string& shown, uid_t owner, mode_t mode);

// Removes the unpacking folders (".unpacking-*") of the cache folder that no running
// unpacking holds locked: what interrupted or killed runs left behind.
void removeStaleUnpackings(int cache);

// Makes a new unpacking folder (mode 0700) in the cache folder and locks it for as long as
// the returned descriptor is open; `name` receives its name. -1 with `error`.
platform::posix::UniqueFd makeUnpackingFolder(int cache, std::string& name, std::string& error);

} // namespace orvcd
