// An open file by Windows path, with the open and create modes the copy uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Result.h"

namespace platform {

class File {
public:
    // Opens for reading only, others may read but not write.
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
    Result<uint64_t> size() const;
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace platform
