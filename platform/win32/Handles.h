// What the Windows layer asks of the handle of an open file or folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/File.h"

namespace platform::win32 {

// The volume's serial number and the file's index name one file on the system; the serial is
// shifted by one so that an identity is always known. Unknown when the system cannot tell.
inline FileIdentity identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return {};
    return {uint64_t(info.dwVolumeSerialNumber) + 1, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Reads from the handle's position until `bytes` is full or the file ends; `bytes` keeps what
// was read. False when a read fails (GetLastError tells why).
inline bool readAll(HANDLE handle, std::string& bytes) {
    size_t total = 0;
    while (total < bytes.size()) {
        DWORD done = 0;
        if (!::ReadFile(handle, bytes.data() + total, DWORD(bytes.size() - total), &done, nullptr))
            return false;
        if (done == 0)
            break;
        total += done;
    }
    bytes.resize(total);
    return true;
}

// Owns a handle of CreateFileW and closes it when it goes.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { close(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Hands the handle to a new owner, which is then to close it.
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    void close() {
        if (valid())
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Owns a search of FindFirstFileW (never INVALID_HANDLE_VALUE) and ends it when it goes.
struct FindCloser {
    void operator()(HANDLE find) const { ::FindClose(find); }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

} // namespace platform::win32
