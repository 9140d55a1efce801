// Helpers shared by the Linux file services: DOS attribute bits kept in user.DOSATTRIB, the
// attributes of a path whose status is already known, and the listing of an open folder.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Files.h"
#include "platform/Folder.h"

namespace platform::posix {

// The extended attribute that keeps the DOS attribute bits a mode cannot hold, as Samba
// writes it ("0x22" and the like, maybe followed by a binary tail): other programs' files
// carry it, so it is read and written in that form.
inline constexpr const char* kDosAttrib = "user.DOSATTRIB";
// The bits of user.DOSATTRIB that count for an entry: hidden, system and archive.
inline constexpr uint32_t kXattrBits = faHidden | faSysFile | faArchive;

// Bits of user.DOSATTRIB of a path, or of an open file; 0 when there is none or it cannot be
// read.
uint32_t readDosAttrib(const std::string& linuxPath);
uint32_t readDosAttrib(int fd);
// Folder, read-only, hidden-by-name from the status; the DOSATTRIB bits when withXattr.
uint32_t attributesOf(const std::string& linuxPath, const struct stat& st, bool withXattr);
// Whether a file name makes an entry hidden by itself (begins with ".", other than . and ..).
bool dotHidden(const char* name);
// Opens a file for reading (relative to dirFd, or AT_FDCWD) without waiting on a pipe or
// device, and keeps it only when it is a regular file, whose status goes to `st`; otherwise
// -1 with errno set (EISDIR for a folder, EINVAL for anything else that is no file).
int openRegularAt(int dirFd, const char* path, struct stat& st);
// The one listing of the Linux layer: the entries of the folder open on listFd, which the
// listing takes over and closes (-1 with errno set stands for a folder that could not be
// opened). Each entry as `how` takes it, in the order the system yields them.
// `between`, when given, is called after every entry (Folder::list).
std::error_code listEntries(int listFd, Listing how, bool withSizes, std::vector<FolderEntry>& entries,
                            const std::function<void()>& between = {});

} // namespace platform::posix
