// Atomic, serialised replacement of small text files (INI files, registry hives).
#include "AtomicFile.h"

#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

using Fd = UniqueFd;

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a path names, its symbolic links followed, so that a write through a link
// changes the file that others share; a missing file is named by the path it would have.
std::optional<std::string> resolveLinks(std::string path, std::error_code& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            error = lastError();
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            error = lastError();
            return std::nullopt;
        }
        target.resize(static_cast<size_t>(n));
        path = (!target.empty() && target.front() == '/') ? target : folderOf(path) + "/" + target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return std::nullopt;
}

// The exclusive lock of one file's writers, kept on the file itself, so nothing is left
// beside it. A writer that replaced the file leaves the lock on the old one; whoever then
// gets it sees that the name holds another file and locks that one. A missing file is
// created under a lock on its folder.
class WriterLock {
public:
    std::error_code acquire(const std::string& path) {
        for (;;) {
            // Non-blocking: a pipe of that name must not stop the writer.
            Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
            bool onFolder = fd.get() < 0 && errno == ENOENT;
            if (fd.get() < 0 && !onFolder)
                return lastError();
            if (onFolder)
                fd = Fd(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() < 0)
                return lastError();
            while (::flock(fd.get(), LOCK_EX) != 0) {
                if (errno != EINTR)
                    return lastError();
            }
            struct stat held {}, named {};
            bool missing = ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
            if (onFolder ? missing
                         : (::fstat(fd.get(), &held) == 0 && !missing && held.st_dev == named.st_dev &&
                            held.st_ino == named.st_ino)) {
                fd_ = std::move(fd);
                exists_ = !onFolder;
                return {};
            }
        }  // the name changed while we waited: lock what it names now
    }
    // The locked file, positioned anywhere; -1 when the file is missing.
    int file() const { return exists_ ? fd_.get() : -1; }

private:
    Fd fd_;
    bool exists_ = false;
};

// The whole file from its start, whatever the descriptor's position; at most `limit` bytes.
std::optional<std::string> readAll(int fd, std::error_code& error, size_t limit = SIZE_MAX) {
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        text.reserve(std::min(static_cast<size_t>(st.st_size), limit));
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = lastError();
            return std::nullopt;
        }
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
        // A file that grows while it is read (a log, /proc) stops at the limit all the same.
        if (text.size() > limit) {
            error = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
    }
}

bool isTempName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    size_t dot = name.find('.');
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dot != std::string_view::npos && digits(name.substr(0, dot)) && digits(name.substr(dot + 1));
}

std::string tempPrefix(const std::string& path) { return "." + nameOf(path) + ".new."; }

// Temporary files of this file that a killed writer left: under the writers' lock no other
// writer of this file is at work, so every one there is stale.
void removeStaleTemps(const std::string& path) {
    std::string folder = folderOf(path), prefix = tempPrefix(path);
    std::vector<std::string> stale;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir)
            return;  // nothing found is nothing to clean; the write itself will tell
        while (dirent* entry = ::readdir(dir.get())) {
            if (isTempName(entry->d_name, prefix))
                stale.push_back(folder + "/" + entry->d_name);
        }
    }
    for (const std::string& name : stale)
        ::unlink(name.c_str());
}

// Writes `text` to a fresh file beside `path` and renames it over `path`. Fails with
// the error of the temporary file when the folder does not let us make one.
std::error_code replaceFile(const std::string& path, const std::string& text, const struct stat* old) {
    static std::atomic<unsigned> counter{0};
    std::string folder = folderOf(path);
    std::string temp;
    int raw = -1;
    for (int attempt = 0; raw < 0; ++attempt) {
        temp = folder + "/" + tempPrefix(path) + std::to_string(::getpid()) + "." + std::to_string(counter++);
        // 0666 lets the umask decide for a new file, as for any file the program creates.
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && (errno != EEXIST || attempt > 100))
            return lastError();
    }
    Fd fd(raw);
    if (old && ::geteuid() == 0 && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        // Only root can give the file back its owner; a failure leaves it root's, still whole.
    }
    bool ok = writeAll(fd.get(), text) && (!old || ::fchmod(fd.get(), old->st_mode & 07777) == 0) &&
              ::fsync(fd.get()) == 0;
    std::error_code error = ok ? std::error_code{} : lastError();
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
        error = lastError();
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The folder is not synced: after a crash the name then holds the old or the new text,
    // both whole, which is all that is promised, and a write stays one sync long.
    return {};
}

// The way Windows writes: into the file itself. For a writable file in a folder the user
// cannot write; the writers' lock still serialises it, but a crash may leave it torn.
std::error_code rewriteInPlace(const std::string& path, const std::string& text) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return lastError();
    if (!writeAll(fd.get(), text) || ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0 ||
        ::fsync(fd.get()) != 0)
        return lastError();
    return {};
}

FileStamp stampOf(const struct stat& st) {
    return {true,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::error_code updateWith(const std::string& linuxPath, const TextEdit& edit, const FileStamp* seen,
                           std::string* known);

} // namespace

std::optional<std::string> readWholeFile(const std::string& linuxPath, std::error_code& error, size_t limit,
                                         FileStamp* stamp) {
    // Opened without waiting: a named pipe or a device must read as missing, not hang the
    // program until a writer turns up. Only a regular file (a link is followed to one) counts.
    Fd fd(::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        error = lastError();
        if (stamp)
            *stamp = {};
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = lastError();
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                         : std::errc::invalid_argument);
        return std::nullopt;
    }
    if (st.st_size > static_cast<off_t>(limit)) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    if (stamp)
        *stamp = stampOf(st);
    std::optional<std::string> text = readAll(fd.get(), error, limit);
    if (text)
        error.clear();
    return text;
}

std::error_code updateFile(const std::string& linuxPath, const TextEdit& edit) {
    return updateWith(linuxPath, edit, nullptr, nullptr);
}

std::error_code updateFile(const std::string& linuxPath, const TextEdit& edit, const FileStamp& seen,
                           std::string text) {
    return updateWith(linuxPath, edit, &seen, &text);
}

namespace {

std::error_code updateWith(const std::string& linuxPath, const TextEdit& edit, const FileStamp* seen,
                           std::string* known) {
    std::error_code error;
    std::optional<std::string> target = resolveLinks(linuxPath, error);
    if (!target)
        return error;
    WriterLock lock;
    if (std::error_code locked = lock.acquire(*target))
        return locked;

    struct stat st {};
    std::optional<std::string> text;
    bool unchanged = false;
    if (lock.file() >= 0) {
        if (::fstat(lock.file(), &st) != 0)
            return lastError();
        if (S_ISDIR(st.st_mode))
            return std::make_error_code(std::errc::is_a_directory);
        if (!S_ISREG(st.st_mode))
            return std::make_error_code(std::errc::invalid_argument);
        // Root could write it, but a read-only file is the user's word that it stays.
        if (!(st.st_mode & S_IWUSR) || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
            return std::make_error_code(std::errc::permission_denied);
        unchanged = seen && *seen == stampOf(st);
        if (!unchanged) {
            text = readAll(lock.file(), error);
            if (!text)
                return error;
        }
    } else {
        unchanged = seen && !seen->exists;
    }
    removeStaleTemps(*target);
    if (unchanged)
        text = std::move(*known);
    else if (std::error_code edited = edit(text))
        return edited;
    if (!text)
        return {};
    error = replaceFile(*target, *text, lock.file() >= 0 ? &st : nullptr);
    if ((error == std::errc::permission_denied || error == std::errc::operation_not_permitted) && lock.file() >= 0)
        return rewriteInPlace(*target, *text);
    return error;
}

} // namespace

} // namespace platform::posix
