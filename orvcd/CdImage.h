// A CD image (ISO 9660, with or without Joliet names) made into a CD folder without root and
// without changing the system: unpacked once into the user's cache folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvcd {

struct ImageFolder {
    std::string folder;  // the CD folder, empty on failure
    std::string error;   // what went wrong, for the user
    bool unpacked = false;  // false: an earlier unpacking of the same image was taken
};

enum class Unpacking { Going, Done, Stopped };

// What an unpacking may write, and whom it tells how far it is.
struct UnpackOptions {
    // Bytes free on the disk of `folder`; the system's count when empty.
    std::function<uint64_t(int folder)> freeSpace = nullptr;
    // Told the bytes of the image read so far and its size as the unpacking goes, and once
    // more when it ends, done or stopped (by an error or a signal).
    std::function<void(uint64_t done, uint64_t total, Unpacking state)> progress = nullptr;
};

// An image unpacks to at most this many times its own size: an ISO 9660 image holds each
// byte of its files once, and only zisofs-compressed files hold more than they take.
constexpr uint64_t kMostPerImageByte = 32;
// The free space an unpacking leaves on the disk, checked before and during the unpacking.
constexpr uint64_t kFreeSpaceKept = 64ull << 20;

// Whether `path` names an image file rather than a CD folder: a regular file.
bool isImageFile(const std::string& path);

// The folder below which images are unpacked: $XDG_CACHE_HOME/orvana/cd, or
// ~/.cache/orvana/cd.
std::string imageCacheFolder();

// Unpacks the image into a folder of its own below cacheFolder, named after the image and
// its identity (path, size, time of change), and returns that folder. A folder already
// unpacked from the same image is taken as it is. The cache folder and the CD folder must be
// the user's own and writable by nobody else, and the folders above the cache folder must
// belong to the user or root and let nobody else replace what they hold (writable by others
// only with the sticky bit); missing folders are made for the user alone (0700). Only
// folders, regular files and hard links between them are made; a name that is empty, ".",
// "..", or holds "/" or a NUL is refused, and so is anything that is not an ISO 9660 image,
// ends before its data does, would unpack to more than kMostPerImageByte times its size or
// would leave less than kFreeSpaceKept free: the error then says why, and nothing is left
// below cacheFolder. Unpackings that an earlier run left behind (interrupted, killed) are
// removed first; SIGINT, SIGTERM, SIGHUP and SIGQUIT stop the unpacking, remove what it made
// and then end the program by the same signal.
ImageFolder unpackImage(const std::string& image, const std::string& cacheFolder, const UnpackOptions& options = {});

// Unpacks an image held in memory into the empty folder `folder` (held open, the caller's),
// under the same rules; the error, or "" (what was made stays: the caller removes it).
std::string unpackImageData(const unsigned char* data, size_t size, int folder, const UnpackOptions& options = {});

} // namespace orvcd
