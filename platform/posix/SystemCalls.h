// The system calls of the Linux file services that can be made to fail on demand. Each is
// called only through its wrapper here, and the wrapper is the one place that meets the armed
// faults: a failure on demand then takes the path a real one takes, through every retry,
// short write and fallback of the caller.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/Faults.h"

namespace platform::posix::sys {

namespace detail {

// -1 with errno set to the error of a strike, as the system reports a failure.
inline int fail(const std::error_code& error) {
    errno = error.value();
    return -1;
}

// Opening for writing makes or replaces a file: a create, as the layer's callers see it.
inline faults::Operation openOperation(int flags) {
    return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) ? faults::Operation::Create : faults::Operation::Open;
}

// The path the system knows an open descriptor by, for a fault aimed at a folder's name.
inline std::string pathOf(int fd) {
    char path[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

} // namespace detail

inline int open(const char* path, int flags, mode_t mode = 0) {
    if (auto error = faults::injected(detail::openOperation(flags), path))
        return detail::fail(error);
    return ::open(path, flags, mode);
}

inline int openat(int dirFd, const char* name, int flags, mode_t mode = 0) {
    if (auto error = faults::injected(detail::openOperation(flags), name))
        return detail::fail(error);
    return ::openat(dirFd, name, flags, mode);
}

inline int mkdir(const char* path, mode_t mode) {
    if (auto error = faults::injected(faults::Operation::Create, path))
        return detail::fail(error);
    return ::mkdir(path, mode);
}

inline int mkdirat(int dirFd, const char* name, mode_t mode) {
    if (auto error = faults::injected(faults::Operation::Create, name))
        return detail::fail(error);
    return ::mkdirat(dirFd, name, mode);
}

// The start of a listing of the folder open on fd; a fault is aimed at the folder's name.
inline DIR* fdopendir(int fd) {
    if (faults::active()) {
        if (auto error = faults::injected(faults::Operation::List, detail::pathOf(fd))) {
            errno = error.value();
            return nullptr;
        }
    }
    return ::fdopendir(fd);
}

inline ssize_t read(int fd, void* buffer, size_t count) {
    faults::Strike strike = faults::strike(faults::Operation::Read);
    if (strike.error)
        return detail::fail(strike.error);
    return ::read(fd, buffer, strike.partial ? (count + 1) / 2 : count);
}

inline ssize_t write(int fd, const void* buffer, size_t count) {
    faults::Strike strike = faults::strike(faults::Operation::Write);
    if (strike.error)
        return detail::fail(strike.error);
    return ::write(fd, buffer, strike.partial ? (count + 1) / 2 : count);
}

// copy_file_range(2) from and to the files' positions. It reads and writes too: a read or
// write fault due now fails it, and is left for the read or write of the fallback.
inline ssize_t copyFileRange(int from, int to, size_t count) {
    if (faults::active()) {
        for (faults::Operation side : {faults::Operation::Read, faults::Operation::Write})
            if (auto error = faults::strike(side, {}, faults::Meet::Leave).error)
                return detail::fail(error);
        faults::Strike strike = faults::strike(faults::Operation::Copy);
        if (strike.error)
            return detail::fail(strike.error);
        if (strike.partial)
            count = (count + 1) / 2;
    }
    return ::copy_file_range(from, nullptr, to, nullptr, count, 0);
}

} // namespace platform::posix::sys
