// An open file on Windows: the handle from CreateFileW, owned by the object.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>

#include "Handles.h"
#include "SystemCalls.h"
#include "Win32Error.h"
#include "Wide.h"

namespace platform {

std::error_code closeHandle(NativeHandle handle) {
    return ::CloseHandle(handle) ? std::error_code() : std::make_error_code(std::errc::io_error);
}

Result<File> File::openRead(std::string_view winPath) {
    HANDLE handle = win32::sys::createFile(win32::wide(winPath), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE)
        return win32::lastError();
    return File(handle);
}

Result<File> File::create(std::string_view winPath) {
    // Windows' CREATE_ALWAYS refuses to replace a read-only, hidden or system file; asked
    // first, so that every implementation of the API refuses it alike.
    const DWORD existing = ::GetFileAttributesW(win32::wide(winPath).c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY) &&
        (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
    HANDLE handle = win32::sys::createFile(win32::wide(winPath), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE)
        return win32::lastError();
    return File(handle);
}

int64_t File::read(void* buffer, size_t count) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 0x40000000));
    if (!win32::sys::readFile(handle_, buffer, chunk, done))
        return -1;
    return done;
}

int64_t File::write(const void* buffer, size_t count) {
    const char* bytes = static_cast<const char*>(buffer);
    size_t total = 0;
    while (total < count) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - total, 0x40000000));
        if (!win32::sys::writeFile(handle_, bytes + total, chunk, done))
            return total ? static_cast<int64_t>(total) : -1;
        if (done == 0)
            break;
        total += done;
    }
    return static_cast<int64_t>(total);
}

Result<uint64_t> File::size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle_, &size))
        return win32::lastError();
    return static_cast<uint64_t>(size.QuadPart);
}

std::error_code File::setSize(uint64_t bytes) {
    // The end is set where the position is: the position is moved there and back again.
    LARGE_INTEGER position{}, end{};
    end.QuadPart = static_cast<LONGLONG>(bytes);
    if (!::SetFilePointerEx(handle_, LARGE_INTEGER{}, &position, FILE_CURRENT))
        return std::make_error_code(std::errc::io_error);
    const bool cut = ::SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle_);
    if (!::SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) || !cut)
        return std::make_error_code(std::errc::io_error);
    return {};
}

Result<FileIdentity> File::identity() const {
    FileIdentity identity = win32::identityOf(handle_);
    if (!identity.known())
        return win32::lastError();
    return identity;
}

// Windows has no block copy between two open files: always through the buffer.
BlockCopy File::copyBlockFrom(File& source, std::span<char> buffer) {
    return copyThroughBuffer(source, buffer, 0);
}

std::error_code File::lastCallError() { return win32::lastError(); }

} // namespace platform
