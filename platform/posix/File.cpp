// An open file on Linux: read(2)/write(2) on a descriptor that the object owns, and block
// copies inside the kernel with copy_file_range(2).
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Files.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/FilesInternal.h"
#include "platform/posix/FolderNames.h"
#include "platform/posix/SystemCalls.h"

namespace platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// copy_file_range cannot serve this pair of files at all; read and write can.
bool kernelCopyUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS ||
           error == EBADF;
}

} // namespace

std::error_code closeHandle(NativeHandle handle) {
    return ::close(handle) == 0 ? std::error_code() : lastError();
}

int posix::openRegularAt(int dirFd, const char* path, struct stat& st) {
    int fd = posix::sys::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    // O_NONBLOCK means nothing to a regular file, and anything else is refused.
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

Result<File> File::openRead(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    struct stat st;
    int fd = posix::openRegularAt(AT_FDCWD, path->c_str(), st);
    if (fd < 0)
        return lastError();
    return File(fd, st.st_size);
}

Result<File> File::create(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    struct stat st;
    bool existed = ::stat(path->c_str(), &st) == 0;
    uint32_t dosBits = 0;
    if (existed) {
        if (S_ISDIR(st.st_mode))
            return std::make_error_code(std::errc::is_a_directory);
        // Checked here, not left to open(2): root passes the permission bits.
        dosBits = posix::readDosAttrib(*path);
        // A dot name makes a file hidden in listings only: such a file is replaced as any.
        uint32_t attributes = (posix::attributesOf(*path, st, false) & faReadOnly) | dosBits;
        if (attributes & (faReadOnly | faHidden | faSysFile))
            return std::make_error_code(std::errc::permission_denied);
    }
    int fd = posix::sys::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return lastError();
    // A replaced file starts again with normal attributes; failing that changes nothing.
    if (dosBits != 0)
        (void)::fremovexattr(fd, posix::kDosAttrib);
    if (!existed)
        posix::noteAdded(*path);
    return File(fd);
}

int64_t File::read(void* buffer, size_t count) {
    for (;;) {
        ssize_t n = posix::sys::read(handle_, buffer, count);
        if (n >= 0) {
            consumed(n);
            return n;
        }
        if (errno != EINTR)
            return -1;
    }
}

int64_t File::write(const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = posix::sys::write(handle_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            // Bytes that did go out are reported; a write that got nothing out is an error.
            return done > 0 ? static_cast<int64_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

Result<uint64_t> File::size() const {
    struct stat st;
    if (::fstat(handle_, &st) != 0)
        return lastError();
    return static_cast<uint64_t>(st.st_size);
}

std::error_code File::setSize(uint64_t bytes) {
    while (::ftruncate(handle_, static_cast<off_t>(bytes)) != 0)
        if (errno != EINTR)
            return lastError();
    return {};
}

Result<FileIdentity> File::identity() const {
    struct stat st;
    if (::fstat(handle_, &st) != 0)
        return lastError();
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

BlockCopy File::copyBlockFrom(File& source, std::span<char> buffer) {
    const size_t count = buffer.size();
    size_t done = 0;
    // The end the open found is the end: a small file takes one call, not a second one
    // that finds nothing.
    while (systemCopy_ && done < count && source.unread_ != 0) {
        ssize_t n = posix::sys::copyFileRange(source.handle_, handle_, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            source.consumed(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Where the kernel has copied part of this block already, a 0 is the end of the file.
        if (n == 0 && done > 0)
            return {static_cast<int64_t>(done), BlockCopy::Failure::None, {}};
        // Else a 0 is the end only when a read says so too: some file systems give 0 for files
        // that do hold data. After an error the read and write below tell which side failed.
        if (n == 0 || kernelCopyUnsupported(errno))
            systemCopy_ = false;
        break;
    }
    if (done == count || source.unread_ == 0)
        return {static_cast<int64_t>(done), BlockCopy::Failure::None, {}};
    return copyThroughBuffer(source, buffer, static_cast<int64_t>(done));
}

std::error_code File::lastCallError() { return lastError(); }

} // namespace platform
