// Files and folders on Linux: attributes from mode bits and user.DOSATTRIB, listings, folders.
#include "platform/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Folder.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/FilesInternal.h"
#include "platform/posix/FolderNames.h"
#include "platform/posix/SystemCalls.h"

namespace platform {
namespace posix {

namespace {

uint32_t parseDosAttrib(const char* text) {
    // The text form "0x22"; a binary tail after the text is of no interest here.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<uint32_t>(std::strtoul(text + 2, nullptr, 16));
    return 0;
}

// Reads the attribute through `get` (getxattr's contract: a null buffer asks for the size),
// in a larger buffer when a long binary tail makes it exceed the first one.
template <class Get>
uint32_t readDosAttribWith(Get get) {
    char buf[128];
    ssize_t n = get(buf, sizeof buf - 1);
    if (n < 0 && errno == ERANGE) {
        ssize_t size = get(nullptr, 0);
        if (size <= 0)
            return 0;
        std::vector<char> big(static_cast<size_t>(size) + 1);
        n = get(big.data(), big.size() - 1);
        if (n <= 0)
            return 0;
        big[static_cast<size_t>(n)] = '\0';
        return parseDosAttrib(big.data());
    }
    if (n <= 0)
        return 0;
    buf[n] = '\0';
    return parseDosAttrib(buf);
}
} // namespace

uint32_t readDosAttrib(const std::string& linuxPath) {
    return readDosAttribWith(
        [&](char* buf, size_t size) { return ::getxattr(linuxPath.c_str(), kDosAttrib, buf, size); });
}

uint32_t readDosAttrib(int fd) {
    return readDosAttribWith([fd](char* buf, size_t size) { return ::fgetxattr(fd, kDosAttrib, buf, size); });
}

bool dotHidden(const char* name) {
    return name[0] == '.' && !isDotName(name);
}

uint32_t attributesOf(const std::string& linuxPath, const struct stat& st, bool withXattr) {
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    if (!(st.st_mode & S_IWUSR))
        attributes |= faReadOnly;
    size_t slash = linuxPath.find_last_of('/');
    if (dotHidden(linuxPath.c_str() + (slash == std::string::npos ? 0 : slash + 1)))
        attributes |= faHidden;
    if (withXattr)
        attributes |= readDosAttrib(linuxPath) & kXattrBits;
    return attributes;
}

} // namespace posix

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }
std::error_code noSuchPath() { return std::make_error_code(std::errc::no_such_file_or_directory); }

bool statOf(std::string_view winPath, std::string& linuxPath, struct stat& st) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path || ::stat(path->c_str(), &st) != 0)
        return false;
    linuxPath = std::move(*path);
    return true;
}

bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Writes the hidden, system and archive bits; no bits at all means no attribute.
std::error_code writeDosAttrib(const std::string& path, uint32_t attributes) {
    uint32_t bits = attributes & posix::kXattrBits;
    int rc;
    if (bits == 0) {
        rc = ::removexattr(path.c_str(), posix::kDosAttrib);
        if (rc != 0 && errno == ENODATA)
            return {};
    } else {
        char text[16];
        int len = std::snprintf(text, sizeof text, "0x%x", bits);
        rc = ::setxattr(path.c_str(), posix::kDosAttrib, text, static_cast<size_t>(len), 0);
    }
    if (rc != 0 && !unsupported(errno))
        return lastError();
    return {};  // no extended attributes here: left quietly, as the layer promises
}

} // namespace

std::optional<uint32_t> getFileAttributes(std::string_view winPath) {
    std::string path;
    struct stat st;
    if (!statOf(winPath, path, st))
        return std::nullopt;
    return posix::attributesOf(path, st, true);
}

std::error_code setFileAttributes(std::string_view winPath, uint32_t attributes) {
    std::string path;
    struct stat st;
    if (!statOf(winPath, path, st))
        return noSuchPath();
    // user.* attributes need write access, so the write bit comes back first when needed.
    mode_t writable = st.st_mode | S_IWUSR;
    if (!(st.st_mode & S_IWUSR) && ::chmod(path.c_str(), writable & 07777) != 0)
        return lastError();
    std::error_code error = writeDosAttrib(path, attributes);
    mode_t wanted = (attributes & faReadOnly) ? (writable & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : writable;
    if (::chmod(path.c_str(), wanted & 07777) != 0 && !error)
        error = lastError();
    return error;
}

bool fileExists(std::string_view winPath) {
    std::string path;
    struct stat st;
    // Pipes, sockets and devices are no files a Windows program could see.
    return statOf(winPath, path, st) && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view winPath) {
    std::string path;
    struct stat st;
    return statOf(winPath, path, st) && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> fileSize(std::string_view winPath) {
    std::string path;
    struct stat st;
    if (!statOf(winPath, path, st) || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::error_code createDirectory(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return noSuchPath();
    if (posix::sys::mkdir(path->c_str(), 0777) != 0)
        return lastError();
    posix::noteAdded(*path);
    return {};
}

std::error_code renameFile(std::string_view from, std::string_view to) {
    std::optional<std::string> source = toLinuxPath(from);
    std::optional<std::string> target = toLinuxPath(to);
    if (!source || !target)
        return noSuchPath();
    // As on Windows, an existing target is not replaced.
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0) {
        posix::noteRemoved(*source);
        posix::noteAdded(*target);
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS)
        return lastError();
    struct stat st;
    if (::lstat(target->c_str(), &st) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (::rename(source->c_str(), target->c_str()) != 0)
        return lastError();
    posix::noteRemoved(*source);
    posix::noteAdded(*target);
    return {};
}

std::error_code replaceFile(std::string_view from, std::string_view to) {
    std::optional<std::string> source = toLinuxPath(from);
    std::optional<std::string> target = toLinuxPath(to);
    if (!source || !target)
        return noSuchPath();
    struct stat st;
    if (::lstat(target->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (::rename(source->c_str(), target->c_str()) != 0)
        return lastError();
    posix::noteRemoved(*source);
    posix::noteAdded(*target);
    return {};
}

std::error_code removeFile(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return noSuchPath();
    if (::unlink(path->c_str()) != 0)
        return lastError();
    posix::noteRemoved(*path);
    return {};
}

std::error_code removeDirectory(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return noSuchPath();
    if (::rmdir(path->c_str()) != 0)
        return lastError();
    posix::noteRemoved(*path);
    return {};
}

std::error_code listFolder(std::string_view folderWinPath, uint32_t mask, bool withSizes,
                           std::vector<FolderEntry>& entries) {
    entries.clear();
    std::optional<std::string> folder = toLinuxPath(folderWinPath);
    if (!folder)
        return noSuchPath();
    const int listFd = posix::sys::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    std::error_code error = posix::listEntries(listFd, Listing::Path, withSizes, entries);
    // Only a mask that lacks hidden or system needs the bits of user.DOSATTRIB.
    const bool needXattr = (mask & (faHidden | faSysFile)) != (faHidden | faSysFile);
    std::erase_if(entries, [&](FolderEntry& entry) {
        if (needXattr && listingIncludes(entry.attributes, mask))
            entry.attributes |= posix::readDosAttrib(*folder + "/" + entry.diskName) & posix::kXattrBits;
        return !listingIncludes(entry.attributes, mask);
    });
    return error;
}

} // namespace platform
