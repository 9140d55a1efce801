// Files and folders by Windows path: attributes, listings with attribute masks, folders, rename.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "File.h"

namespace platform {

enum FileAttribute : uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// Whether a listing's entry is "." or "..", the folder itself or its parent: no entry of its own.
bool isDotName(std::string_view name);

// Whether a listing with this mask yields an entry with these attributes: every entry except
// one that carries hidden, system, volume label or folder while the mask lacks it.
bool listingIncludes(uint32_t attributes, uint32_t mask);

// Attributes of a path; nothing when it does not exist.
std::optional<uint32_t> getFileAttributes(std::string_view winPath);
// Writes read-only (owner write bit), hidden, system and archive (user.DOSATTRIB). Where the
// file system has no extended attributes, hidden, system and archive are left quietly.
std::error_code setFileAttributes(std::string_view winPath, uint32_t attributes);

bool fileExists(std::string_view winPath);       // exists and is a regular file (or a link to one)
bool directoryExists(std::string_view winPath);  // exists and is a folder
std::optional<uint64_t> fileSize(std::string_view winPath);
std::error_code createDirectory(std::string_view winPath);  // one level
// As on Windows, an existing file or folder of the new name is not replaced: an error.
std::error_code renameFile(std::string_view from, std::string_view to);
// Moves a file onto the name `to` in one step, replacing a file of that name: readers see the
// old file or the new one, never a part. Both must lie on one drive.
std::error_code replaceFile(std::string_view from, std::string_view to);
std::error_code removeFile(std::string_view winPath);       // a file, not a folder
std::error_code removeDirectory(std::string_view winPath);  // an empty folder

// One entry of a listing, by path (listFolder) or of an open folder (Folder::list).
struct FolderEntry {
    std::string diskName;  // the name as stored: opaque bytes, used to open the entry
    std::string name;      // the Windows name, code page 1250 ("?" for letters it lacks)
    bool folder = false;
    uint64_t size = 0;  // of a file, when sizes are asked for; 0 otherwise
    FileIdentity identity;  // of a folder; of a file only where the listing has it at no cost
    // Of a listing by path: the Windows attributes the system's listing has at no cost. On
    // Linux faDirectory, faHidden for names beginning with "." (other than "." and ".."), and
    // faReadOnly when sizes are asked for; the bits of user.DOSATTRIB only when the mask needs
    // them to exclude entries.
    uint32_t attributes = 0;
};

// The entries of a folder, as a listing of folder + "*.*" with the attribute mask yields them:
// "." and ".." included, unsorted. The folder may be given with or without its trailing "\".
// Only regular files and folders are entries (a link counts as the one it leads to); dangling
// links, pipes, sockets and devices are left out. An error when the folder cannot be listed.
std::error_code listFolder(std::string_view folderWinPath, uint32_t mask, bool withSizes,
                           std::vector<FolderEntry>& entries);

} // namespace platform
