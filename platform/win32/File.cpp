// An open file on Windows: a handle from CreateFileW, kept as a C runtime descriptor so that
// the object's layout is the same on every system.
#include "platform/File.h"

#include <windows.h>
#include <io.h>

#include <fcntl.h>

#include <algorithm>

#include "Handles.h"
#include "InjectedFault.h"
#include "Win32Error.h"
#include "Wide.h"

namespace platform {
using win32::descriptorOf;
using win32::handleOf;

Result<File> File::openRead(std::string_view winPath) {
    if (auto fault = faults::injected(faults::Operation::Open, winPath)) return fault;
    HANDLE handle = ::CreateFileW(win32::wide(winPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Result<int> fd = descriptorOf(handle, _O_RDONLY | _O_BINARY);
    if (!fd)
        return fd.error();
    return File(*fd);
}

Result<File> File::create(std::string_view winPath) {
    if (auto fault = faults::injected(faults::Operation::Create, winPath)) return fault;
    // Windows' CREATE_ALWAYS refuses to replace a read-only, hidden or system file; asked
    // first, so that every implementation of the API refuses it alike.
    const DWORD existing = ::GetFileAttributesW(win32::wide(winPath).c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
        (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
    HANDLE handle = ::CreateFileW(win32::wide(winPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Result<int> fd = descriptorOf(handle, _O_RDWR | _O_BINARY);
    if (!fd)
        return fd.error();
    return File(*fd);
}

File::File(File&& other) noexcept : fd_(other.fd_), kernelCopy_(other.kernelCopy_), unread_(other.unread_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)close();
        fd_ = other.fd_;
        kernelCopy_ = other.kernelCopy_;
        unread_ = other.unread_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { (void)close(); }

int64_t File::read(void* buffer, size_t count) {
    if (win32::injectedFault(faults::Operation::Read)) return -1;
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 0x40000000));
    if (!::ReadFile(handleOf(fd_), buffer, chunk, &done, nullptr))
        return -1;
    return done;
}

int64_t File::write(const void* buffer, size_t count) {
    if (win32::injectedFault(faults::Operation::Write)) return -1;
    const char* bytes = static_cast<const char*>(buffer);
    size_t total = 0;
    while (total < count) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - total, 0x40000000));
        if (!::WriteFile(handleOf(fd_), bytes + total, chunk, &done, nullptr))
            return total ? static_cast<int64_t>(total) : -1;
        if (done == 0)
            break;
        total += done;
    }
    return static_cast<int64_t>(total);
}

Result<uint64_t> File::size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handleOf(fd_), &size))
        return win32::lastError();
    return static_cast<uint64_t>(size.QuadPart);
}

std::error_code File::setSize(uint64_t bytes) {
    if (::_chsize_s(fd_, static_cast<__int64>(bytes)) != 0)
        return std::make_error_code(std::errc::io_error);
    return {};
}

Result<FileIdentity> File::identity() const {
    FileIdentity identity = win32::identityOf(handleOf(fd_));
    if (!identity.known())
        return win32::lastError();
    return identity;
}

// Windows has no block copy between two open files: always through the buffer.
BlockCopy File::copyBlockFrom(File& source, std::span<char> buffer) {
    return copyThroughBuffer(source, buffer, 0);
}

BlockCopy File::copyThroughBuffer(File& source, std::span<char> buffer, int64_t done) {
    const int64_t count = static_cast<int64_t>(buffer.size());
    while (done < count) {
        int64_t n = source.read(buffer.data(), static_cast<size_t>(count - done));
        if (n < 0)
            return {done, BlockCopy::Failure::Read, win32::lastError()};
        if (n == 0)
            break;
        int64_t written = write(buffer.data(), static_cast<size_t>(n));
        if (written != n) {
            std::error_code error =
                written < 0 ? win32::lastError() : std::make_error_code(std::errc::no_space_on_device);
            return {done + std::max<int64_t>(written, 0), BlockCopy::Failure::Write, error};
        }
        done += n;
    }
    return {done, BlockCopy::Failure::None, {}};
}

std::error_code File::close() {
    if (fd_ < 0)
        return {};
    int rc = ::_close(fd_);  // closes the handle too
    fd_ = -1;
    return rc == 0 ? std::error_code() : std::make_error_code(std::errc::io_error);
}

} // namespace platform
