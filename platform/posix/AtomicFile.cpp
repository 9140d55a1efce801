// Atomic, serialised replacement of small text files (INI files, registry hives).
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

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

// Writes `text` to a fresh file beside `path` and renames it over `path`.
std::error_code replaceFile(const std::string& path, const std::string& text, std::optional<mode_t> mode) {
    static std::atomic<unsigned> counter{0};
    std::string folder = folderOf(path);
    std::string temp;
    int raw = -1;
    for (int attempt = 0; raw < 0; ++attempt) {
        temp = folder + "/." + nameOf(path) + ".new." + std::to_string(::getpid()) + "." +
               std::to_string(counter++);
        // 0666 lets the umask decide for a new file, as for any file the program creates.
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && (errno != EEXIST || attempt > 100))
            return lastError();
    }
    Fd fd(raw);
    bool ok = writeAll(fd.get(), text) && (!mode || ::fchmod(fd.get(), *mode) == 0) && ::fsync(fd.get()) == 0;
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

} // namespace

std::optional<std::string> readWholeFile(const std::string& linuxPath, std::error_code& error) {
    // Opened without waiting: a named pipe or a device must read as missing, not hang the
    // program until a writer turns up. Only a regular file (a link is followed to one) counts.
    Fd fd(::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        error = lastError();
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
    if (st.st_size > static_cast<off_t>(MaxTextFileSize)) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = lastError();
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read (a log, /proc) stops at the limit all the same.
        if (text.size() > MaxTextFileSize) {
            error = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
    }
    error.clear();
    return text;
}

std::error_code updateFile(const std::string& linuxPath, const TextEdit& edit) {
    std::string lockPath = folderOf(linuxPath) + "/." + nameOf(linuxPath) + ".lock";
    // The lock file stays: removing it would let two writers lock different files.
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.get() < 0)
        return lastError();
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return lastError();
    }  // the lock goes with the descriptor

    struct stat st {};
    std::optional<mode_t> mode;
    if (::stat(linuxPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return std::make_error_code(std::errc::is_a_directory);
        // Root could write it, but a read-only file is the user's word that it stays.
        if (!(st.st_mode & S_IWUSR))
            return std::make_error_code(std::errc::permission_denied);
        mode = st.st_mode & 07777;
    }
    std::error_code error;
    std::optional<std::string> text = readWholeFile(linuxPath, error);
    if (!text && error != std::errc::no_such_file_or_directory)
        return error;
    if (std::error_code edited = edit(text))
        return edited;
    if (!text)
        return {};
    return replaceFile(linuxPath, *text, mode);
}

} // namespace platform::posix
