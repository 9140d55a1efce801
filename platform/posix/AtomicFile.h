// Read-modify-write of a small file under an advisory lock, replaced by rename: concurrent
// writers lose nothing, and a crash leaves the old or the new file, never a torn one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace platform::posix {

// Profile files of Windows 95 were limited to 64 KiB; a text file above this size is taken
// for something that is no INI file or hive, and reads as missing.
constexpr size_t MaxTextFileSize = 4 * 1024 * 1024;
// A registry hive holds every program's settings and grows far beyond any profile file; the
// limit only keeps a link to an endless file from filling the memory.
constexpr size_t MaxHiveFileSize = 256 * 1024 * 1024;

// One state of a file, told without reading it: which file it is, its size and the times of
// its last change. A missing file has a stamp of its own.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // nanoseconds, of the inode
    bool operator==(const FileStamp&) const = default;
};

// The whole file; nothing with an error code when it cannot be read (no_such_file_or_directory
// when it does not exist). Only a regular file is read, without ever waiting for a writer,
// and at most `limit` bytes of it: a pipe, device or folder, or a larger file, gives an error
// too.
// `stamp`, when given, receives the stamp of the file read (or of a missing file).
std::optional<std::string> readWholeFile(const std::string& linuxPath, std::error_code& error,
                                         size_t limit = MaxTextFileSize, FileStamp* stamp = nullptr);

// Locks `linuxPath` against other writers, reads it (nothing when missing) and lets `edit`
// change the text; when `edit` returns no error, the new text goes to a new file in the same
// folder which is renamed over the old one (keeping its permissions). A symbolic link is
// followed: the file it points to is written, the link stays. The lock is held on the file
// itself (on its folder while it is missing), and temporary files a killed writer left are
// removed, so nothing stays beside the file. A writable file in a folder that does not let
// us make a file is rewritten in place, under the same lock. A file whose owner write bit is
// clear, or that the user may not write, is not written, also for root: permission_denied.
using TextEdit = std::function<std::error_code(std::optional<std::string>& text)>;
std::error_code updateFile(const std::string& linuxPath, const TextEdit& edit);

// As updateFile, for a text made from the file as it had the stamp `seen`: while the file still
// has that stamp, `text` replaces it without the file being read again; when another writer
// changed it since, `edit` makes the text anew from what is there now.
std::error_code updateFile(const std::string& linuxPath, const TextEdit& edit, const FileStamp& seen,
                           std::string text);

} // namespace platform::posix
