// An open file by Windows path, with the open and create modes the copy uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "NativeHandle.h"
#include "Result.h"

namespace platform {

class File;
class Folder;

// Which file system object a file or folder is, whatever path or drive letter led to it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    // Not part of the identity: the mode of a source file where the system has one (type and
    // permission bits; 0 where it has none), whose permissions a copy of it passes on.
    uint32_t permissions = 0;

    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// What one block copy did: the bytes moved, and on a failure which side failed and why.
struct BlockCopy {
    enum class Failure { None, Read, Write };

    int64_t bytes = 0;
    Failure failure = Failure::None;
    std::error_code error;

    explicit operator bool() const { return failure == Failure::None; }
};

class File {
public:
    // Opens for reading only, others may read but not write. Only a regular file (or a link to
    // one) is opened, and the open never waits: a pipe, device or folder is an error.
    static Result<File> openRead(std::string_view winPath);
    // Creates a new plain file, replacing one of that name. An existing file that is
    // read-only, hidden or system is not replaced: an error, also for root.
    static Result<File> create(std::string_view winPath);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Bytes read (0 at the end), or -1 on an error.
    int64_t read(void* buffer, size_t count);
    // Bytes written (all of them unless the disk is full), or -1 on an error.
    int64_t write(const void* buffer, size_t count);
    // Moves up to buffer.size() bytes from the source's position to this file's position, as
    // one read of that size and one write of what it gave would: fewer bytes only at the
    // source's end. The kernel copies where it can; the buffer is used only where it cannot.
    BlockCopy copyBlockFrom(File& source, std::span<char> buffer);
    Result<uint64_t> size() const;
    // Cuts the file to `bytes` (or lengthens it with zeros); the position stays where it was.
    std::error_code setSize(uint64_t bytes);
    Result<FileIdentity> identity() const;
    // An error that shows only when the file is closed (a full disk on some file systems) is
    // returned here; the destructor closes quietly.
    std::error_code close();
    bool isOpen() const { return handle_ != NoHandle; }

private:
    friend class Folder;
    // `size` as the open found it, when it is more than 0 (a file system may give 0 for a
    // file that holds data).
    explicit File(NativeHandle handle, int64_t size = -1);
    BlockCopy copyThroughBuffer(File& source, std::span<char> buffer, int64_t done);
    // The error of the read or write that has just failed, as this system keeps it (errno, or
    // the thread's last error).
    static std::error_code lastCallError();
    void consumed(int64_t bytes) { unread_ = unread_ >= bytes ? unread_ - bytes : -1; }

    NativeHandle handle_ = NoHandle;
    // False once the system's copy between two files (where it has one) proved useless for this
    // file: the rest goes through the buffer.
    bool systemCopy_ = true;
    // Bytes from the position to the end that the open found, -1 when not known or when the
    // file has grown since: a copy that reaches that end need not ask the kernel once more.
    int64_t unread_ = -1;
};

} // namespace platform
