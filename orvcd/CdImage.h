// A CD image (ISO 9660, with or without Joliet names) made into a CD folder without root and
// without changing the system: unpacked once into the user's cache folder.
#pragma once

#include <string>

namespace orvcd {

struct ImageFolder {
    std::string folder;  // the CD folder, empty on failure
    std::string error;   // what went wrong, for the user
    bool unpacked = false;  // false: an earlier unpacking of the same image was taken
};

// Whether `path` names an image file rather than a CD folder: a regular file.
bool isImageFile(const std::string& path);

// The folder below which images are unpacked: $XDG_CACHE_HOME/orvana/cd, or
// ~/.cache/orvana/cd.
std::string imageCacheFolder();

// Unpacks the image into a folder of its own below cacheFolder, named after the image and
// its identity (path, size, time of change), and returns that folder. A folder already
// unpacked from the same image is taken as it is. Only folders and regular files are made;
// a name that is empty, ".", "..", or holds "/" or a NUL is refused, and so is anything that
// is not an ISO 9660 image or ends before its data does: the error then says why, and
// nothing is left below cacheFolder.
ImageFolder unpackImage(const std::string& image, const std::string& cacheFolder);

} // namespace orvcd
