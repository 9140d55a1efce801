// An open file on Linux: plain read(2)/write(2) on a descriptor that the object owns.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/posix/FilesInternal.h"

namespace platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

} // namespace

Result<File> File::openRead(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    return File(fd);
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
        uint32_t attributes = posix::attributesOf(*path, st, false) | dosBits;
        if (attributes & (faReadOnly | faHidden | faSysFile))
            return std::make_error_code(std::errc::permission_denied);
    }
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return lastError();
    // A replaced file starts again with normal attributes; failing that changes nothing.
    if (dosBits != 0)
        (void)::fremovexattr(fd, "user.DOSATTRIB");
    return File(fd);
}

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { close(); }

int64_t File::read(void* buffer, size_t count) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

int64_t File::write(const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, bytes + done, count - done);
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
    if (::fstat(fd_, &st) != 0)
        return lastError();
    return static_cast<uint64_t>(st.st_size);
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace platform
